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


def cmd(cid, name, image=None, query=None):
    a = [('id', str(cid)), ('menu_name', name)]
    if image is not None:
        a.append(('image', str(image)))
    if query is not None:
        a.append(('query_id', query))
    return a


def sub(name, menu_id, children):
    a = [('menu_name', name)]
    if menu_id is not None:
        a.append(('menu_id', str(menu_id)))
    return (a, children)


# Exit: command 0 stays out of the item map and cannot be chosen, so it has a free id.
EXIT_ID = 109

# Template queries of the trading menu: commands 22 to 32 and 108, each naming its server query.
QUERIES = [(22, '当日委托查询', 'AcctEntrFlow'), (23, '当日成交查询', 'AcctMatchFlow'),
           (24, '持仓明细查询', 'AcctDeferPosiDetail'), (25, '当日出入金查询', 'AcctFundAutoInOutFlow'),
           (26, '历史委托查询', 'AcctEntrFlowHis'), (27, '历史成交查询', 'AcctMatchFlowHis'),
           (28, '历史资金查询', 'AcctFundHis'), (29, '历史持仓查询', 'AcctDeferPosiHis'),
           (30, '历史库存查询', 'AcctStorageHis'), (31, '资金流水查询', 'AcctFundFlow'),
           (32, '费用明细查询', 'AcctFareDetail'), (108, '历史出入金查询', 'AcctFundAutoInOutFlowAll')]

# One root item per file (caption, its menu id or None, its children). The menu bar takes the root
# items of files 0 to 4; menu ids: 0 themes, 1 quote servers, 2 indicators, 3 price types,
# 4 chart context menu.
MENUS = [
    # 0: system menu; menu id 0 receives the theme items.
    ('系统', None, [cmd(2, '锁定屏幕(&L)', 1), cmd(1, '注销登录'), cmd(4, '修改交易密码'), cmd(5, '修改资金密码'),
                  cmd(14, '选项设置(&O)', 2), sub('界面风格', 0, [cmd(41, 'dark'), cmd(42, 'light')]),
                  cmd(13, '清除缓存'), sep(), cmd(EXIT_ID, '退出(&X)', 4)]),
    # 1: quote menu; menu id 1 receives the quote servers.
    ('行情', None, [sub('行情服务器', 1, [cmd(-1, '空')]), cmd(98, '分时走势', 5), cmd(99, '分笔成交', 6),
                  cmd(100, '日K线'), cmd(21, '公告列表')]),
    # 2: analysis menu: K-line periods.
    ('分析', None, [cmd(1030, '1分钟K线'), cmd(1031, '5分钟K线'), cmd(1032, '15分钟K线'), cmd(1033, '30分钟K线'),
                  cmd(1034, '60分钟K线'), cmd(1035, '180分钟K线'), cmd(1036, '日K线'), cmd(1037, '周K线'),
                  cmd(1038, '月K线'), cmd(1039, '自定义周期')]),
    # 3: trading menu (starts disabled on the menu bar), with the template queries.
    ('交易', None, [cmd(3, '打开交易'), sep(), cmd(11, '银行转账'), cmd(37, '银行转入'), cmd(38, '银行转出'),
                  cmd(12, '提货申请'), cmd(6, '账户信息'), cmd(7, '交割行情'), cmd(8, '平仓试算'), cmd(9, '交易状态'),
                  cmd(10, '合约信息'), cmd(17, '客户资料'), cmd(20, '强平单'), cmd(40, '缴费方向'), sep(),
                  cmd(18, '日结单查询'), cmd(19, '月结单查询'),
                  sub('查询', None, [cmd(i, name, query=q) for i, name, q in QUERIES])]),
    # 4: help menu.
    ('帮助', None, [cmd(104, '发送日志'), cmd(103, '行情测试'), sep(), cmd(39, '关于(&A)', 3)]),
    # 5: price types of the order entry (items 33 to 36), menu id 3.
    ('价格类型', 3, [cmd(33, '对手价'), cmd(34, '排队价'), cmd(35, '最新价'), cmd(36, '指定价')]),
    # 6: chart context menu, menu id 4; menu id 2 receives the indicators of the pane.
    ('图表', 4, [sub('指标', 2, [cmd(-1, '空')]), cmd(105, '添加指标窗口'), cmd(106, '删除指标窗口'),
               cmd(107, '指标参数设置'), sep(),
               sub('分析周期', None, [cmd(1030 + i, n) for i, n in enumerate(
                   ('1分钟', '5分钟', '15分钟', '30分钟', '60分钟', '180分钟', '日线', '周线', '月线', '自定义周期'))]),
               cmd(101, '显示盘口'), cmd(102, '显示列表'), sep(), cmd(98, '分时走势'), cmd(100, '日K线')]),
]


def menu_files(names):
    out = {}
    for fname, (caption, menu_id, items) in zip(names, MENUS):
        body = menu_item(*sub(caption, menu_id, items))
        out[fname] = '%s\n<menu>\n%s\n</menu>\n' % (XML_HEAD, body)
    return out
