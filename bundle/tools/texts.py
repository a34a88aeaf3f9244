"""Texts of the language files and the menu definitions of the default setting folder."""
import os
import re
from xml.sax.saxutils import escape

XML_HEAD = '<?xml version="1.0" encoding="GB2312"?>'
HERE = os.path.dirname(os.path.abspath(__file__))
LANGUAGE_SOURCES = {'chs.ini': os.path.join(HERE, 'language_chs.txt'), 'eng.ini': os.path.join(HERE, 'language_eng.txt')}


def read_sections(path):
    """The source list: lines "[Section]" and "Key=Text", in the file's order."""
    sections = []
    cur = None
    with open(path, encoding='utf-8') as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith('#'):
                continue
            m = re.match(r'^\[(.+)\]$', line)
            if m:
                cur = (m.group(1), [])
                sections.append(cur)
                continue
            key, _, text = line.partition('=')
            cur[1].append((key.strip(), text.strip()))
    return sections


def language_files():
    out = {}
    for fname, source in LANGUAGE_SOURCES.items():
        lines = []
        for name, pairs in read_sections(source):
            lines.append('[%s]' % name)
            lines.extend('%s=%s' % kv for kv in pairs)
            lines.append('')
        out[fname] = '\n'.join(lines)
    return out


def menu_item(attrs, children=None, depth=1):
    pad = '  ' * depth
    a = ' '.join('%s="%s"' % (k, escape(v, {'"': '&quot;'})) for k, v in attrs)
    if not children:
        return '%s<item %s/>' % (pad, a)
    inner = '\n'.join(menu_item(*c, depth=depth + 1) if isinstance(c, tuple) else menu_item(c, None, depth + 1)
                      for c in children)
    return '%s<item %s>\n%s\n%s</item>' % (pad, a, inner, pad)


def sep():
    return [('menu_name', '')]


def cmd(cid, name, image=None):
    a = [('id', str(cid)), ('menu_name', name)]
    if image is not None:
        a.append(('image', str(image)))
    return a


def sub(name, menu_id, children):
    return ([('menu_name', name), ('menu_id', str(menu_id))], children)


MENUS = [
    # 0: system menu of the menu bar; menu id 0 receives the theme items.
    ('系统', [cmd(2, '锁定屏幕(&L)', 1), cmd(1, '修改密码'), cmd(14, '选项设置(&O)', 2),
              sub('界面风格', 0, [cmd(41, 'dark'), cmd(42, 'light')]),
              sep(), cmd(0, '退出(&X)', 4)]),
    # 1: quote menu; menu id 1 receives the quote servers.
    ('行情', [sub('行情服务器', 1, [cmd(-1, '空')]), cmd(98, '分时走势', 5), cmd(99, '分笔成交', 6),
              cmd(100, '日K线'), cmd(21, '公告列表')]),
    # 2: analysis menu: K-line periods.
    ('分析', [cmd(1030, '1分钟K线'), cmd(1031, '5分钟K线'), cmd(1032, '15分钟K线'), cmd(1033, '30分钟K线'),
              cmd(1034, '60分钟K线'), cmd(1035, '180分钟K线'), cmd(1036, '日K线'), cmd(1037, '周K线'),
              cmd(1038, '月K线'), cmd(1039, '自定义周期')]),
    # 3: trading menu (starts disabled on the menu bar).
    ('交易', [cmd(3, '打开交易'), sep(), cmd(11, '银行转账'), cmd(12, '提货申请'), cmd(6, '账户信息'),
              cmd(7, '交割行情'), cmd(8, '平仓试算'), cmd(9, '交易状态'), cmd(10, '合约信息'),
              cmd(17, '客户资料'), cmd(20, '强平单'), cmd(40, '缴费方向')]),
    # 4: help menu.
    ('帮助', [cmd(104, '发送日志'), cmd(103, '行情测试'), sep(), cmd(39, '关于(&A)', 3)]),
    # 5: price types of the order entry (items 33 to 36).
    ('价格类型', [cmd(33, '对手价'), cmd(34, '排队价'), cmd(35, '最新价'), cmd(36, '指定价')]),
    # 6: chart menu; menu id 2 receives the indicators of the pane.
    ('图表', [sub('指标', 2, [cmd(-1, '空')]), cmd(101, '显示盘口'), cmd(102, '显示列表'), sep(),
              cmd(98, '分时走势'), cmd(100, '日K线')]),
]


def menu_files(names):
    out = {}
    for fname, (caption, items) in zip(names, MENUS):
        body = menu_item([('menu_name', caption)], items)
        out[fname] = '%s\n<menu>\n%s\n</menu>\n' % (XML_HEAD, body)
    return out
