#!/usr/bin/env python3
"""Writes the default setting folder: Setting/ (Style.ini, NameConvert.cfg, frame.cfg, GdiCfg/<theme>/,
FrameCfg/) and the Res/ images, icon and cursors of the dark and light themes. Standard library only."""
import os
import struct
import sys
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
GBK = 'gbk'


def write(path, text, enc=GBK):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    data = text.encode(enc) if isinstance(text, str) else text
    with open(full, 'wb') as f:
        f.write(data.replace(b'\n', b'\r\n') if isinstance(text, str) else data)


def png(w, h, pixel):
    rows = b''.join(b'\0' + b''.join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def icon_dib(w, h, pixel, kind=1, hotspot=(0, 0)):
    """A one-image ICO (kind 1) or CUR (kind 2) with a 32-bit BGRA DIB and its AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes((b, g, r, a)) for y in reversed(range(h)) for x in range(w)
                   for (r, g, b, a) in [pixel(x, y)])
    stride = ((w + 31) // 32) * 4
    mask = b'\0' * (stride * h)
    body = header + xor + mask
    p1, p2 = (1, 32) if kind == 1 else hotspot
    entry = struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, p1, p2, len(body), 22)
    return struct.pack('<HHH', 0, kind, 1) + entry + body


THEMES = {
    'dark': dict(back=0x101014, panel=0x1C1E24, frame=0x3A3D46, text=0xD8D8D8, dim=0x8A8F99, high=0x2A4466,
                 sel=0x31527F, up=0xFF3B3B, down=0x19C25A, even=0xD8D8D8, accent=0xF0B400, grid=0x2A2D34),
    'light': dict(back=0xF4F5F7, panel=0xFFFFFF, frame=0xC9CDD4, text=0x1E1F22, dim=0x6B7280, high=0xDCE8F7,
                  sel=0xBBD3F2, up=0xE02424, down=0x0E9F4E, even=0x1E1F22, accent=0xC27C00, grid=0xE3E6EA),
}

N_COLOR, N_FONT, N_LINE, N_TECH = 200, 64, 40, 30
N_IMAGE, N_CURSOR, N_TAB = 32, 8, 12
IMAGES = [  # id, name, file, states, elements, type
    (0, 'button', 'button.png', 4, 0, 0),
    (1, 'frame', 'frame.png', 1, 0, 2),
    (2, 'close', 'close.png', 4, 0, 0),
    (3, 'check', 'check.png', 2, 0, 0),
]
CURSORS = [(0, 'hand', 'hand.cur'), (1, 'split_h', 'split_h.cur'), (2, 'split_v', 'split_v.cur')]


def colour_of(t, i):
    if i in (121,):
        return t['up']
    if i in (122,):
        return t['down']
    if i in (123,):
        return t['even']
    cycle = ['back', 'panel', 'frame', 'text', 'dim', 'high', 'sel', 'up', 'down', 'even', 'accent', 'grid']
    return t[cycle[i % len(cycle)]]


def theme_files(name, t):
    out = {}
    lines = ['<?xml version="1.0" encoding="GB2312"?>']
    for i in range(N_COLOR):
        lines.append('<color id="%d" value="%06X"/>' % (i, colour_of(t, i)))
    out['color.xml'] = '\n'.join(lines) + '\n'
    lines = ['<?xml version="1.0" encoding="GB2312"?>']
    for i in range(N_FONT):
        size = 12 + (i % 5) * 2
        weight = 700 if i % 2 else 400
        lines.append('<font id="%d" font="-%d;0;0;0;%d;0;0;0;134;0;0;0;0;宋体"/>' % (i, size, weight))
    out['font.xml'] = '\n'.join(lines) + '\n'
    for fname, count in (('line.xml', N_LINE), ('line_tech.xml', N_TECH)):
        lines = ['<?xml version="1.0" encoding="GB2312"?>']
        for i in range(count):
            lines.append('<line id="%d" color="%06X" width="%d" style="0"/>' % (i, colour_of(t, i + 2), 1 + i % 2))
        out[fname] = '\n'.join(lines) + '\n'
    lines = ['<?xml version="1.0" encoding="GB2312"?>']
    for k in range(N_IMAGE):
        (_, n, f, s, e, ty) = IMAGES[k % len(IMAGES)]
        i = k
        lines.append('<image id="%d" name="%s" file="%s\\%s" stat_size="%d" element_size="%d" type="%d"/>'
                     % (i, n, name, f, s, e, ty))
    out['image.xml'] = '\n'.join(lines) + '\n'
    lines = ['<?xml version="1.0" encoding="GB2312"?>']
    for i in range(N_CURSOR):
        (_, n, f) = CURSORS[i % len(CURSORS)]
        lines.append('<cursor id="%d" name="%s" file="%s"/>' % (i, n, f))
    out['cursor.xml'] = '\n'.join(lines) + '\n'
    return out


def rgb(v, a=255):
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, a)


def images(name, t):
    w, h = 24, 20
    fills = [t['panel'], t['high'], t['sel'], t['frame']]
    def button(x, y):
        s, lx = divmod(x, w)
        edge = lx in (0, w - 1) or y in (0, h - 1)
        return rgb(t['frame'] if edge else fills[s])
    write('Res/%s/button.png' % name, png(w * 4, h, button))
    def frame(x, y):
        edge = x in (0, 15) or y in (0, 15)
        return rgb(t['frame'] if edge else t['panel'])
    write('Res/%s/frame.png' % name, png(16, 16, frame))
    def close(x, y):
        s, lx = divmod(x, 16)
        on = abs(lx - y) <= 0 or abs(15 - lx - y) <= 0
        return rgb([t['dim'], t['text'], t['up'], t['frame']][s]) if on and 3 < y < 12 else (0, 0, 0, 0)
    write('Res/%s/close.png' % name, png(64, 16, close))
    def check(x, y):
        s, lx = divmod(x, 14)
        edge = lx in (0, 13) or y in (0, 13)
        if edge:
            return rgb(t['frame'])
        return rgb(t['accent']) if s and 3 <= lx <= 10 and 3 <= y <= 10 else rgb(t['panel'])
    write('Res/%s/check.png' % name, png(28, 14, check))


def main():
    write('Setting/Style.ini', '[scheme]\nstyle_theme=0\nlangugae=0\n')
    write('Setting/NameConvert.cfg',
          '[名词转换]\n'
          '主题;0;dark;light\n'
          '语言;1;chs.ini;eng.ini\n'
          '菜单;2;menu_main.xml;menu_quote.xml;menu_trade.xml;menu_list.xml;menu_tab.xml;menu_tray.xml;menu_other.xml\n'
          '连接状态;3;未连接;正在连接;已连接;连接断开\n'
          '保留;4;\n'
          '买卖方向;5;买入;卖出\n'
          '开平标志;6;开仓;平仓\n'
          '委托状态;7;已报;部分成交;全部成交;已撤单;废单\n'
          '交割方向;8;收货;交货\n')
    frame = ['[info]']
    defaults = {7: '28;28;28', 10: '700,5;25;20', 18: '40;100;30'}
    for i in range(19):
        frame.append('entry%d;%d;%s' % (i, i, defaults.get(i, '0;0')))
    write('Setting/frame.cfg', '\n'.join(frame) + '\n')
    for name, t in THEMES.items():
        for fname, text in theme_files(name, t).items():
            write('Setting/GdiCfg/%s/%s' % (name, fname), text)
        images(name, t)
    write('Setting/FrameCfg/popup_window_info.xml', '<?xml version="1.0" encoding="GB2312"?>\n')
    tabs = ['<?xml version="1.0" encoding="GB2312"?>']
    for i in range(N_TAB):
        tabs.append('<tab id="%d" style="0x%X" item_size="80,24" length="80" back_color="1" frame_color="2"'
                    ' font="0" item_back_color="1" item_high_back_color="5" item_sel_back_color="6"'
                    ' item_text_color="3" item_sel_text_color="10">\n  <item id="0" img="-1" param="0"/>\n</tab>'
                    % (i, i % 4))
    write('Setting/FrameCfg/tab.xml', '\n'.join(tabs) + '\n')
    write('Setting/FrameCfg/layout.xml', '<?xml version="1.0" encoding="GB2312"?>\n'
          '<layout id="0" name="main" space="4">\n'
          '  <item name="parent" calc_mode="3"/>\n'
          '  <item id="1" name="top" left="refer:parent|L|0" right="refer:parent|R|0" top="0" height="30"/>\n'
          '  <item id="2" name="body" left="refer:parent|L|%space%" right="refer:parent|R|-%space%"'
          ' top="refer:1|B|%space%" bottom="refer:parent|B|0"/>\n'
          '</layout>\n')
    def ico(x, y):
        r = ((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5
        return rgb(0xF0B400) if r < 28 else (0, 0, 0, 0)
    write('Res/main_frame.ico', icon_dib(64, 64, ico, 1))
    def hand(x, y):
        return (255, 255, 255, 255) if x <= y < 24 and x < 16 else (0, 0, 0, 0)
    def bar_h(x, y):
        return (0, 0, 0, 255) if 14 <= y <= 17 else (0, 0, 0, 0)
    def bar_v(x, y):
        return (0, 0, 0, 255) if 14 <= x <= 17 else (0, 0, 0, 0)
    write('Res/hand.cur', icon_dib(32, 32, hand, 2, (0, 0)))
    write('Res/split_h.cur', icon_dib(32, 32, bar_h, 2, (16, 16)))
    write('Res/split_v.cur', icon_dib(32, 32, bar_v, 2, (16, 16)))


if __name__ == '__main__':
    sys.exit(main())
