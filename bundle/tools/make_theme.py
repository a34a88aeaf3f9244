#!/usr/bin/env python3
"""Writes the default setting folder: Setting/ (Style.ini, NameConvert.cfg, frame.cfg, GdiCfg/<theme>/,
FrameCfg/, language/, Menu/, QuoteCfg/other_list*.xml) and the Res/ images, icon and cursors of the dark and the light theme.
Standard library only. Run it from anywhere; it writes beside itself (../Setting, ../Res)."""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
GBK = 'gbk'
XML_HEAD = '<?xml version="1.0" encoding="GB2312"?>'


def write(path, text, enc=GBK):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    data = text.encode(enc).replace(b'\n', b'\r\n') if isinstance(text, str) else text
    with open(full, 'wb') as f:
        f.write(data)


# ----------------------------------------------------------------------------------------------
# Pictures: a small RGBA canvas, PNG, ICO and CUR writers.

MAGENTA = (255, 0, 255, 255)
CLEAR = (0, 0, 0, 0)


def rgb(v, a=255):
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, a)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


class Canvas:
    def __init__(self, w, h, fill=CLEAR):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def blend(self, x, y, c, cover):
        """Draws colour c over a pixel with the given coverage (0..1)."""
        if not (0 <= x < self.w and 0 <= y < self.h) or cover <= 0:
            return
        a = c[3] / 255.0 * min(cover, 1.0)
        r, g, b, da = self.px[y][x]
        da = da / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        out = [(c[i] * a + (r, g, b)[i] * da * (1 - a)) / oa for i in range(3)]
        self.px[y][x] = (int(round(out[0])), int(round(out[1])), int(round(out[2])), int(round(oa * 255)))

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1):
            self.set(x, y0, c)
            self.set(x, y1 - 1, c)
        for y in range(y0, y1):
            self.set(x0, y, c)
            self.set(x1 - 1, y, c)

    def shape(self, inside, c, x0=0, y0=0, x1=None, y1=None, ss=4):
        """Fills every pixel by the share of its sub-samples for which inside(x, y) holds."""
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                n = sum(1 for i in range(ss) for j in range(ss)
                        if inside(x + (i + 0.5) / ss, y + (j + 0.5) / ss))
                if n:
                    self.blend(x, y, c, n / (ss * ss))

    def disc(self, cx, cy, r, c):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c,
                   int(cx - r - 1), int(cy - r - 1), int(cx + r + 2), int(cy + r + 2))

    def ring(self, cx, cy, r, width, c, gap=None):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if not (r - width <= d <= r):
                return False
            if gap:
                ang = math.degrees(math.atan2(cy - y, x - cx)) % 360
                return not (gap[0] <= ang <= gap[1])
            return True
        self.shape(inside, c, int(cx - r - 1), int(cy - r - 1), int(cx + r + 2), int(cy + r + 2))

    def line(self, x0, y0, x1, y1, width, c):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1e-9

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2.0
        self.shape(inside, c, int(min(x0, x1) - width - 1), int(min(y0, y1) - width - 1),
                   int(max(x0, x1) + width + 2), int(max(y0, y1) + width + 2))

    def poly(self, pts, c):
        def inside(x, y):
            odd = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    odd = not odd
                j = i
            return odd
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.shape(inside, c, int(min(xs)) - 1, int(min(ys)) - 1, int(max(xs)) + 2, int(max(ys)) + 2)

    def round_rect(self, x0, y0, x1, y1, r, c):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, c, int(x0) - 1, int(y0) - 1, int(x1) + 2, int(y1) + 2)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.set(ox + x, oy + y, other.px[y][x])

    def png(self):
        rows = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in self.px)

        def chunk(t, d):
            return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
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


# ----------------------------------------------------------------------------------------------
# The two palettes. Each colour, line and image below names a role of the palette.

THEMES = {
    'dark': dict(
        back=0x0B0C0F, panel=0x15171C, raised=0x1F2228, hover=0x2A2F38, press=0x343A46, sel=0x1E3A5F,
        border=0x33363D, strong=0x4A4E57, text=0xD6D6D6, bright=0xF2F2F2, dim=0x8A8F99,
        disabled=0x5A5E66, disback=0x181A1F, up=0xFF3B3B, down=0x19C25A, even=0xD6D6D6,
        accent=0xF0B400, blue=0x2F6FD1, blue_hi=0x3B80E6, blue_lo=0x2559A8, grid=0x5A1E1E,
        grid2=0x3A1616, cross=0xB0B0B0, zebra=0x111317, title=0x101216, track=0x15171C, thumb=0x3A3E47,
        paper=0xFFFFFF, ind=[0xFFFFFF, 0xFFD700, 0xFF4FD8, 0x19C25A, 0x27D3F5, 0xFF8C1A, 0x5B8CFF,
                             0xB0B0B0, 0xC58BFF, 0x9ACD32]),
    'light': dict(
        back=0xF4F5F7, panel=0xFFFFFF, raised=0xEDEFF2, hover=0xDDE6F3, press=0xC9D6EA, sel=0xBBD3F2,
        border=0xC9CDD4, strong=0xA6ACB6, text=0x1E1F22, bright=0x000000, dim=0x6B7280,
        disabled=0xA8ADB5, disback=0xE9EAED, up=0xE02424, down=0x0E9F4E, even=0x1E1F22,
        accent=0xC27C00, blue=0x2F6FD1, blue_hi=0x3B80E6, blue_lo=0x2559A8, grid=0xE6CFCF,
        grid2=0xEFE2E2, cross=0x5A5E66, zebra=0xFAFAFB, title=0xE7EAEE, track=0xEDEFF2, thumb=0xB9BFC9,
        paper=0xFFFFFF, ind=[0x1E1F22, 0xD08700, 0xB0129E, 0x108A3C, 0x0E86B8, 0xD9480F, 0x1F5FD1,
                             0x6B7280, 0x7B3FC4, 0x5C8A00]),
}

# Colour ids and what each paints (role of the palette, then a note). Ids not listed are not read
# by any window and carry the panel colour.
COLORS = {
    0: ('back', 'background of windows, dialogs, edits, lists and charts; splitter grid'),
    1: ('text', 'normal text of dialogs, edits, list rows, labels and chart titles'),
    2: ('accent', 'product name on the title bar'),
    3: ('title', 'title bar background'),
    5: ('title', 'status bar background'),
    6: ('border', 'border of skinned edits, combo boxes and date pickers'),
    7: ('accent', 'border of the focused control'),
    8: ('disabled', 'disabled border, caption and button back'),
    9: ('raised', 'button face, normal'),
    10: ('disback', 'button face, disabled'),
    11: ('text', 'button caption and combo arrow'),
    12: ('bright', 'button caption, hovered'),
    13: ('border', 'button frame'),
    14: ('accent', 'button frame, hovered'),
    15: ('ind0', 'first line of a two-line chart control'),
    16: ('ind1', 'second line of a two-line chart control'),
    17: ('text', 'list cell and header text'),
    18: ('panel', 'list and list header background'),
    19: ('border', 'border of a bordered list'),
    20: ('accent', 'highlighted border of a bordered list'),
    21: ('border', 'list grid lines and header border'),
    22: ('sel', 'selected list row'),
    23: ('back', 'odd list rows'),
    24: ('zebra', 'even list rows'),
    25: ('accent', 'text of a blinking order row'),
    26: ('thumb', 'scroll-bar thumb and border'),
    27: ('track', 'scroll-bar track and corner square'),
    28: ('sel', 'calendar title background'),
    29: ('even', 'unchanged price, last settlement, volume'),
    30: ('up', 'price above its base; bid prices'),
    31: ('down', 'price below its base; ask prices'),
    36: ('panel', 'on-screen keyboard background'),
    37: ('border', 'frame of the keyboard button of an edit'),
    38: ('text', 'keyboard key main character'),
    39: ('dim', 'keyboard key secondary character and disabled text'),
    40: ('raised', 'keyboard key face'),
    41: ('hover', 'keyboard key face, hovered'),
    42: ('press', 'keyboard key face, pressed'),
    43: ('disback', 'keyboard key face, disabled'),
    44: ('sel', 'keyboard Shift or Caps Lock face, switched on'),
    45: ('strong', 'keyboard window frame'),
    46: ('border', 'keyboard key frame'),
    47: ('text', 'price refresh button caption'),
    48: ('raised', 'price refresh button back'),
    49: ('blue', 'price refresh button back, hovered; price-type button caption, hovered'),
    50: ('border', 'price refresh button border'),
    51: ('hover', 'depth price button, hovered or pressed'),
    52: ('bright', 'quote card values'),
    53: ('dim', 'quote card captions'),
    54: ('raised', 'tool button face, normal'),
    55: ('hover', 'tool button face, hovered'),
    56: ('press', 'tool button face, pressed'),
    57: ('disback', 'tool button face, disabled'),
    58: ('text', 'tool button caption'),
    59: ('border', 'tool bar separators'),
    60: ('strong', 'splitter bars; depth panel and order entry separators'),
    61: ('paper', 'statement preview paper'),
    62: ('dim', 'tab caption'),
    63: ('panel', 'tab strip background'),
    64: ('border', 'tab strip frame'),
    65: ('raised', 'tab page, hovered (tab dialogs)'),
    66: ('back', 'tab page, selected'),
    67: ('raised', 'tab item back (kept, not drawn)'),
    68: ('text', 'tab scroll arrow'),
    69: ('raised', 'tab scroll arrow back'),
    70: ('disabled', 'tab scroll arrow, disabled'),
    71: ('strong', 'menu border'),
    72: ('panel', 'menu item background'),
    73: ('sel', 'menu selected item background'),
    74: ('raised', 'menu image column'),
    75: ('dim', 'menu sub-menu arrow'),
    76: ('text', 'menu text'),
    77: ('bright', 'menu selected text'),
    78: ('disabled', 'menu and menu bar disabled text'),
    79: ('dim', 'menu separator; price-type button arrow'),
    80: ('title', 'menu bar item, normal'),
    81: ('hover', 'menu bar item, hovered'),
    82: ('sel', 'menu bar item, open'),
    83: ('text', 'menu bar text'),
    84: ('bright', 'menu bar text, hovered or open'),
    85: ('raised', 'account pie disc'),
    86: ('blue', 'account pie: usable balance, first gradient colour'),
    87: ('blue_hi', 'account pie: usable balance, second gradient colour'),
    88: ('ind5', 'account pie: position margin'),
    89: ('ind8', 'account pie: frozen balance'),
    90: ('border', 'account panel separators'),
    91: ('text', 'risk gauge tip text'),
    92: ('dim', 'risk gauge level labels'),
    93: ('dim', 'account panel captions and pie legend'),
    94: ('text', 'account panel values and pie legend'),
    95: ('dim', 'login edit placeholder'),
    96: ('text', 'login edit text'),
    97: ('raised', 'login edit and edit button background'),
    98: ('border', 'login edit frame'),
    99: ('accent', 'login edit frame, focused'),
    100: ('bright', 'login window captions; text button captions'),
    101: ('blue', 'text button face, normal'),
    102: ('blue_hi', 'text button face, hovered'),
    103: ('blue_lo', 'text button face, pressed'),
    104: ('blue_lo', 'text button frame'),
    105: ('bright', 'tips window title'),
    107: ('panel', 'personal centre background'),
    108: ('text', 'personal centre texts'),
    112: ('panel', 'about window background'),
    113: ('text', 'about window texts'),
    114: ('border', 'about window frames'),
    115: ('title', 'about window title bar'),
    116: ('sel', 'axis cursor label fill'),
    117: ('bright', 'axis cursor label text'),
    118: ('accent', 'axis cursor label frame'),
    119: ('panel', 'chart data box fill'),
    120: ('strong', 'chart data box frame and title strip base'),
    121: ('even', 'quote value, unchanged'),
    122: ('up', 'quote value, rising'),
    123: ('down', 'quote value, falling'),
    124: ('dim', 'quote list header text'),
    125: ('raised', 'quote list header background'),
    126: ('back', 'quote list cell background'),
    127: ('sel', 'quote list selected row'),
    130: ('text', 'index bar name'),
    131: ('panel', 'index bar background'),
    132: ('border', 'index bar frame'),
    134: ('accent', 'quote group title text'),
    135: ('accent', 'quote list sort arrow'),
    137: ('bright', 'tab caption, selected'),
    138: ('hover', 'tab page, hovered'),
    139: ('track', 'chart scroll-bar background'),
    140: ('thumb', 'chart scroll-bar thumb'),
    141: ('border', 'chart scroll-bar border'),
    142: ('strong', 'main window frame'),
    143: ('hover', 'button face, hovered'),
    144: ('press', 'button face, pressed'),
}
N_COLOR = 200

UI_FACE = '微软雅黑'
NUM_FACE = 'Arial'
# Font ids: (face, pixel height, bold, note). Ids not listed are the dialog font.
FONTS = {
    0: (UI_FACE, 12, 0, 'dialog controls, buttons and texts'),
    1: (UI_FACE, 16, 1, 'product name on the title bar'),
    2: (UI_FACE, 20, 1, 'login heading'),
    3: (UI_FACE, 24, 1, 'login product name'),
    4: (UI_FACE, 14, 0, 'login edits, button and picture code'),
    5: (NUM_FACE, 15, 0, 'keyboard main character'),
    6: (NUM_FACE, 10, 0, 'keyboard secondary character'),
    7: (UI_FACE, 12, 0, 'keyboard key labels'),
    8: (UI_FACE, 12, 0, 'order entry labels'),
    9: (NUM_FACE, 16, 1, 'order entry price and quantity'),
    10: (UI_FACE, 14, 0, 'order entry instrument'),
    11: (UI_FACE, 12, 0, 'account panel'),
    12: (UI_FACE, 12, 0, 'trade lists'),
    13: (UI_FACE, 12, 0, 'filter buttons and list dialogs'),
    14: (UI_FACE, 12, 0, 'tab strips'),
    15: (NUM_FACE, 13, 0, 'depth panel'),
    16: (UI_FACE, 16, 1, 'quote card: instrument name'),
    17: (NUM_FACE, 12, 0, 'quote card: code'),
    18: (NUM_FACE, 12, 0, 'quote card: date, time, state'),
    19: (NUM_FACE, 26, 1, 'quote card: last price'),
    20: (NUM_FACE, 14, 0, 'quote card: change'),
    21: (UI_FACE, 12, 0, 'quote card: captions'),
    22: (NUM_FACE, 13, 0, 'quote card: values'),
    23: (UI_FACE, 12, 0, 'tool buttons'),
    24: (UI_FACE, 12, 0, 'group boxes'),
    25: (UI_FACE, 12, 0, 'static texts'),
    26: (UI_FACE, 12, 0, 'edits'),
    27: (UI_FACE, 12, 0, 'push buttons'),
    28: (UI_FACE, 12, 0, 'combo boxes'),
    29: (UI_FACE, 12, 0, 'list views'),
    31: (UI_FACE, 12, 0, 'date-time pickers'),
    32: (UI_FACE, 13, 0, 'message content box'),
    33: (UI_FACE, 12, 0, 'popup windows'),
    34: (UI_FACE, 12, 1, 'tips window title'),
    38: (UI_FACE, 12, 0, 'menus'),
    39: (UI_FACE, 13, 0, 'menu bar'),
    40: (UI_FACE, 12, 0, 'risk gauge and pie legend'),
    42: (UI_FACE, 13, 0, 'personal centre'),
    43: (NUM_FACE, 12, 0, 'chart axis labels'),
    44: (UI_FACE, 12, 0, 'chart titles'),
    45: (NUM_FACE, 12, 0, 'chart data box'),
    46: (NUM_FACE, 12, 0, 'axis cursor labels'),
    52: (UI_FACE, 12, 0, 'quote list header'),
    53: (NUM_FACE, 13, 0, 'quote list cells'),
    54: (UI_FACE, 12, 0, 'index bar name'),
    55: (NUM_FACE, 13, 0, 'index bar price and change'),
    56: (NUM_FACE, 11, 0, 'chart price marks'),
    57: (UI_FACE, 12, 1, 'quote group titles'),
}
N_FONT = 64

# Line ids of line.xml: (colour role, width, pen style, note); style 2 is dotted.
LINES = {
    0: ('ind0', 1, 0, 'time-share price line; layout separator lines'),
    1: ('ind1', 1, 0, 'time-share average line'),
    2: ('grid', 1, 0, 'chart grid'),
    3: ('grid2', 1, 2, 'chart grid, odd vertical lines'),
    4: ('grid', 1, 0, 'chart grid, middle line'),
    5: ('ind2', 1, 0, 'open-interest line'),
    6: ('up', 1, 0, 'rising candles, bars and text'),
    7: ('down', 1, 0, 'falling candles, bars and text'),
    8: ('cross', 1, 2, 'cross cursor'),
    9: ('ind1', 1, 0, 'price mark leader and text'),
    10: ('border', 1, 0, 'quote list header vertical lines'),
    11: ('border', 1, 0, 'quote list header horizontal lines'),
    12: ('grid2', 1, 0, 'quote list cell vertical lines'),
    13: ('grid2', 1, 0, 'quote list cell horizontal lines'),
    14: ('accent', 1, 0, 'column drag marker'),
    15: ('border', 1, 0, 'title bar and tab bar edge'),
    16: ('border', 1, 0, 'tips window separator'),
    17: ('accent', 1, 0, 'frame of the active indicator pane'),
    18: ('grid2', 1, 0, 'tick view column separators'),
}
N_LINE = 40
N_TECH = 30

# Image ids: (file, states, elements, type, note). The pictures are drawn per theme below.
IMAGES = {
    0: ('btn_close.png', 4, 0, 0, 'close button'),
    1: ('btn_max.png', 4, 0, 0, 'maximise button'),
    2: ('btn_min.png', 4, 0, 0, 'minimise button'),
    3: ('btn_restore.png', 4, 0, 0, 'restore button'),
    4: ('btn_style.png', 4, 0, 0, 'display style button'),
    16: ('title_logo.png', 1, 0, 0, 'title bar logo'),
    17: ('check_marks.png', 2, 3, 0, 'check box marks: unchecked, checked, mixed; normal and disabled'),
    18: ('radio_marks.png', 2, 2, 0, 'radio button marks: off, on; normal and disabled'),
    20: ('osk_close.png', 1, 0, 0, 'keyboard close key'),
    21: ('osk_close_hot.png', 1, 0, 0, 'keyboard close key, hovered'),
    22: ('osk_button.png', 1, 0, 0, 'keyboard button of an edit'),
    23: ('btn_proxy.png', 4, 0, 0, 'proxy settings button'),
    25: ('btn_close.png', 4, 0, 0, 'login close button'),
    26: ('login_back.png', 1, 0, 0, 'login window background'),
    27: ('logo.png', 1, 0, 0, 'logo'),
    28: ('edit_user.png', 1, 0, 0, 'user name edit button'),
    29: ('edit_keyboard.png', 1, 0, 0, 'password edit keyboard button'),
    30: ('edit_clear.png', 1, 0, 0, 'password edit clear button'),
    31: ('limit_up.png', 1, 0, 0, 'up-limit price'),
    32: ('limit_down.png', 1, 0, 0, 'low-limit price'),
    33: ('price_arrow.png', 2, 0, 0, 'price change arrow: down, up'),
    34: ('tool_in.png', 1, 0, 0, 'tool button: transfer in'),
    35: ('tool_out.png', 1, 0, 0, 'tool button: transfer out'),
    38: ('tool_delivery.png', 1, 0, 0, 'tool button: delivery'),
    40: ('tool_statement.png', 1, 0, 0, 'tool button: daily statement'),
    41: ('menu_icons.png', 8, 0, 0, 'menu pictures: tick, lock, settings, help, exit, chart, list, refresh'),
    42: ('lock_screen.png', 1, 0, 0, 'lock screen picture'),
    43: ('conn_state.png', 6, 0, 0, 'connection state: closed, connected, connecting, failed, login failed, broken'),
    44: ('sys_msg.png', 1, 0, 0, 'system messages'),
    45: ('scroll_h.png', 2, 3, 0, 'horizontal scroll bar: left arrow, thumb, right arrow; normal and pressed'),
    46: ('scroll_v.png', 2, 3, 1, 'vertical scroll bar: up arrow, thumb, down arrow; normal and pressed'),
    47: ('risk_0.png', 1, 2, 0, 'risk gauge, level 0'),
    48: ('risk_1.png', 1, 2, 0, 'risk gauge, level 1'),
    49: ('risk_2.png', 1, 2, 0, 'risk gauge, level 2'),
    50: ('risk_3.png', 1, 2, 0, 'risk gauge, level 3'),
    51: ('risk_pointer.png', 1, 0, 0, 'risk gauge pointer'),
    52: ('tip_box.png', 1, 0, 2, 'tip box'),
    53: ('btn_refresh.png', 4, 0, 0, 'refresh button'),
    54: ('tips_icon.png', 1, 0, 0, 'tips window picture'),
    55: ('max_qty.png', 1, 0, 0, 'maximum quantity'),
    59: ('personal.png', 1, 0, 0, 'personal centre picture'),
    63: ('about.png', 1, 0, 0, 'about window picture'),
    64: ('check_panel.png', 3, 2, 0, 'depth panel toggle: hidden, shown; normal, hovered, disabled'),
    65: ('check_list.png', 3, 2, 0, 'list toggle: hidden, shown; normal, hovered, disabled'),
    66: ('check_star.png', 3, 2, 0, 'favourite toggle: off, on; normal, hovered, disabled'),
    67: ('risk_rest.png', 1, 2, 0, 'risk gauge beyond the level'),
    70: ('help.png', 1, 0, 0, 'help button'),
    71: ('app.png', 1, 0, 0, 'mobile app download'),
    72: ('btn_more_days.png', 4, 0, 0, 'more days'),
    73: ('btn_fewer_days.png', 4, 0, 0, 'fewer days'),
    74: ('deposit_help.png', 1, 0, 0, 'deposit and withdrawal explanation'),
    75: ('nav_personal.png', 3, 0, 0, 'navigation tab: personal information; normal, hovered, selected'),
    76: ('nav_news.png', 3, 0, 0, 'navigation tab: news'),
    77: ('nav_service.png', 3, 0, 0, 'navigation tab: customer service'),
    78: ('nav_own_list.png', 3, 0, 0, 'navigation tab: own list'),
    79: ('nav_quotes.png', 3, 0, 0, 'navigation tab: quote list'),
    80: ('nav_trade.png', 3, 0, 0, 'navigation tab: trade'),
    1001: ('btn_ticks.png', 4, 0, 0, 'tick details'),
}

CURSORS = [(0, 'drag', 'hand.cur'), (1, 'split_h', 'split_h.cur'), (2, 'split_v', 'split_v.cur')]


def colour(t, role):
    if role.startswith('ind'):
        return t['ind'][int(role[3:])]
    return t[role]


def theme_files(name, t):
    out = {}
    lines = [XML_HEAD, '<!-- colour records: id, value as RRGGBB -->']
    for i in range(N_COLOR):
        role, note = COLORS.get(i, ('panel', 'not read'))
        lines.append('<color id="%d" name="%s" value="%06X"/>' % (i, note, colour(t, role)))
    out['color.xml'] = '\n'.join(lines) + '\n'
    lines = [XML_HEAD]
    for i in range(N_FONT):
        face, px, bold, note = FONTS.get(i, (UI_FACE, 12, 0, 'not read'))
        charset = 0 if face == NUM_FACE else 134
        lines.append('<font id="%d" name="%s" font="-%d;0;0;0;%d;0;0;0;%d;0;0;0;0;%s"/>'
                     % (i, note, px, 700 if bold else 400, charset, face))
    out['font.xml'] = '\n'.join(lines) + '\n'
    lines = [XML_HEAD]
    for i in range(N_LINE):
        role, width, style, note = LINES.get(i, ('border', 1, 0, 'not read'))
        lines.append('<line id="%d" name="%s" color="%06X" width="%d" style="%d"/>'
                     % (i, note, colour(t, role), width, style))
    out['line.xml'] = '\n'.join(lines) + '\n'
    lines = [XML_HEAD, '<!-- indicator line styles, chosen by the "style" of each indicator line -->']
    for i in range(N_TECH):
        lines.append('<line id="%d" name="indicator %d" color="%06X" width="1" style="0"/>'
                     % (i, i, t['ind'][i % len(t['ind'])]))
    out['line_tech.xml'] = '\n'.join(lines) + '\n'
    lines = [XML_HEAD]
    for i in sorted(IMAGES):
        f, s, e, ty, note = IMAGES[i]
        lines.append('<image id="%d" name="%s" file="%s\\%s" stat_size="%d" element_size="%d" type="%d"/>'
                     % (i, note, name, f, s, e, ty))
    out['image.xml'] = '\n'.join(lines) + '\n'
    lines = [XML_HEAD]
    for i, n, f in CURSORS:
        lines.append('<cursor id="%d" name="%s" file="%s"/>' % (i, n, f))
    out['cursor.xml'] = '\n'.join(lines) + '\n'
    return out


# ----------------------------------------------------------------------------------------------
# Drawing of the images.

def strip(cells):
    """Places equally sized cells side by side."""
    w, h = cells[0].w, cells[0].h
    c = Canvas(w * len(cells), h)
    for i, cell in enumerate(cells):
        c.paste(cell, i * w, 0)
    return c


def sliced(elements, vertical=False):
    """One state: elements separated by magenta marker pixels on the top row (or the right column)."""
    if vertical:
        w = elements[0].w
        h = sum(e.h for e in elements) + len(elements) - 1
        c = Canvas(w, h)
        y = 0
        for k, e in enumerate(elements):
            c.paste(e, 0, y)
            y += e.h
            if k + 1 < len(elements):
                c.rect(0, y, w, y + 1, CLEAR)
                c.set(w - 1, y, MAGENTA)
                y += 1
        return c
    w = sum(e.w for e in elements) + len(elements) - 1
    h = elements[0].h
    c = Canvas(w, h)
    x = 0
    for k, e in enumerate(elements):
        c.paste(e, x, 0)
        x += e.w
        if k + 1 < len(elements):
            c.set(x, 0, MAGENTA)
            x += 1
    return c


def stack(states):
    w, h = states[0].w, states[0].h
    c = Canvas(w, h * len(states))
    for i, s in enumerate(states):
        c.paste(s, 0, i * h)
    return c


def button_strip(t, w, h, glyph, face=True):
    """Four states: normal, hovered, pressed, disabled; glyph(canvas, colour, dx, dy)."""
    cells = []
    backs = [None, t['hover'], t['press'], None]
    inks = [t['text'], t['bright'], t['bright'], t['disabled']]
    for s in range(4):
        c = Canvas(w, h)
        if face and backs[s] is not None:
            c.round_rect(1, 1, w - 1, h - 1, 3, rgb(backs[s]))
        off = 1 if s == 2 else 0
        glyph(c, rgb(inks[s]), off, off)
        cells.append(c)
    return strip(cells)


def g_close(c, ink, dx, dy):
    cx, cy = c.w / 2 + dx, c.h / 2 + dy
    c.line(cx - 5, cy - 5, cx + 5, cy + 5, 1.6, ink)
    c.line(cx - 5, cy + 5, cx + 5, cy - 5, 1.6, ink)


def g_max(c, ink, dx, dy):
    cx, cy = c.w // 2 + dx, c.h // 2 + dy
    c.frame(cx - 5, cy - 5, cx + 6, cy + 6, ink)
    c.frame(cx - 5, cy - 4, cx + 6, cy + 6, ink)


def g_min(c, ink, dx, dy):
    cx, cy = c.w // 2 + dx, c.h // 2 + dy
    c.rect(cx - 5, cy + 3, cx + 6, cy + 5, ink)


def g_restore(c, ink, dx, dy):
    cx, cy = c.w // 2 + dx, c.h // 2 + dy
    c.frame(cx - 2, cy - 6, cx + 7, cy + 3, ink)
    c.rect(cx - 6, cy - 2, cx + 3, cy + 7, CLEAR)
    c.frame(cx - 6, cy - 2, cx + 3, cy + 7, ink)


def g_style(c, ink, dx, dy):
    cx, cy = c.w / 2 + dx, c.h / 2 + dy
    c.ring(cx, cy, 6.5, 1.6, ink)
    c.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= 25 and x >= cx, ink)


def g_gear(c, ink, dx, dy):
    cx, cy = c.w / 2 + dx, c.h / 2 + dy
    for k in range(8):
        a = k * math.pi / 4
        c.line(cx + 4 * math.cos(a), cy + 4 * math.sin(a), cx + 7 * math.cos(a), cy + 7 * math.sin(a), 2.2, ink)
    c.ring(cx, cy, 5.5, 2.2, ink)


def g_refresh(c, ink, dx, dy):
    cx, cy = c.w / 2 + dx, c.h / 2 + dy
    c.ring(cx, cy, 6.5, 1.6, ink, gap=(20, 70))
    c.poly([(cx + 3, cy - 8), (cx + 8.5, cy - 6.5), (cx + 5, cy - 2)], ink)


def g_plus(c, ink, dx, dy):
    cx, cy = c.w / 2 + dx, c.h / 2 + dy
    c.line(cx - 4.5, cy, cx + 4.5, cy, 1.6, ink)
    c.line(cx, cy - 4.5, cx, cy + 4.5, 1.6, ink)
    c.ring(cx, cy, 7.5, 1.2, ink)


def g_minus(c, ink, dx, dy):
    cx, cy = c.w / 2 + dx, c.h / 2 + dy
    c.line(cx - 4.5, cy, cx + 4.5, cy, 1.6, ink)
    c.ring(cx, cy, 7.5, 1.2, ink)


def g_ticks(c, ink, dx, dy):
    x0, y0 = c.w // 2 - 5 + dx, c.h // 2 - 5 + dy
    for k in range(4):
        c.rect(x0, y0 + k * 3, x0 + 2, y0 + k * 3 + 2, ink)
        c.rect(x0 + 3, y0 + k * 3, x0 + 11, y0 + k * 3 + 1, ink)


def icon(w, h, draw, t):
    c = Canvas(w, h)
    draw(c, t)
    return c


def images(name, t):
    out = {}
    out['btn_close.png'] = button_strip(t, 30, 24, g_close)
    out['btn_max.png'] = button_strip(t, 30, 24, g_max)
    out['btn_min.png'] = button_strip(t, 30, 24, g_min)
    out['btn_restore.png'] = button_strip(t, 30, 24, g_restore)
    out['btn_style.png'] = button_strip(t, 30, 24, g_style)
    out['btn_proxy.png'] = button_strip(t, 24, 24, g_gear)
    out['btn_refresh.png'] = button_strip(t, 22, 22, g_refresh)
    out['btn_more_days.png'] = button_strip(t, 18, 18, g_plus, face=False)
    out['btn_fewer_days.png'] = button_strip(t, 18, 18, g_minus, face=False)
    out['btn_ticks.png'] = button_strip(t, 18, 18, g_ticks, face=False)

    gold, ink, dim = rgb(t['accent']), rgb(t['text']), rgb(t['dim'])

    def logo(c, t, size):
        r = size / 2.0
        c.disc(r, r, r - 0.5, gold)
        k = rgb(t['panel'])
        s = size / 28.0
        for i, hgt in enumerate((6, 10, 14)):
            x = r - 7 * s + i * 5 * s
            c.rect(int(x), int(r + 6 * s - hgt * s), int(x + 3.5 * s), int(r + 6 * s), k)
    out['title_logo.png'] = icon(28, 28, lambda c, t: logo(c, t, 28), t)
    out['logo.png'] = icon(64, 64, lambda c, t: logo(c, t, 64), t)

    def mark_cell(kind, state, checked, size=13):
        c = Canvas(size, size)
        frame_c = rgb(t['border'] if state == 0 else t['disabled'])
        fill_c = rgb(t['raised'] if state == 0 else t['disback'])
        mark_c = rgb(t['accent'] if state == 0 else t['disabled'])
        if kind == 'check':
            c.rect(0, 0, size, size, fill_c)
            c.frame(0, 0, size, size, frame_c)
            if checked == 1:
                c.line(3, 6.5, 5.5, 9, 1.6, mark_c)
                c.line(5.5, 9, 10, 3.5, 1.6, mark_c)
            elif checked == 2:
                c.rect(3, 5, size - 3, size - 5, mark_c)
        else:
            c.disc(size / 2, size / 2, size / 2 - 0.3, frame_c)
            c.disc(size / 2, size / 2, size / 2 - 1.3, fill_c)
            if checked:
                c.disc(size / 2, size / 2, 2.6, mark_c)
        return c
    out['check_marks.png'] = strip([sliced([mark_cell('check', s, k) for k in range(3)]) for s in range(2)])
    out['radio_marks.png'] = strip([sliced([mark_cell('radio', s, k) for k in range(2)]) for s in range(2)])

    def osk_close(hot):  # the size of the keyboard's close key
        c = Canvas(20, 20)
        c.round_rect(1, 1, 19, 19, 3, rgb(t['up'] if hot else t['raised']))
        g_close(c, rgb(t['bright'] if hot else t['text']), 0, 0)
        return c
    out['osk_close.png'] = osk_close(False)
    out['osk_close_hot.png'] = osk_close(True)

    def keyboard(c, t, colour_):
        c.round_rect(1, 3.5, c.w - 1, c.h - 3.5, 2, colour_)
        k = rgb(t['raised'])
        for row in range(2):
            for col in range(4):
                c.rect(3 + col * 3, 6 + row * 3, 5 + col * 3, 8 + row * 3, k)
        c.rect(5, 12, c.w - 5, 13, k)
    out['osk_button.png'] = icon(16, 16, lambda c, t: keyboard(c, t, dim), t)
    out['edit_keyboard.png'] = icon(20, 20, lambda c, t: keyboard(c, t, dim), t)

    def user(c, t):
        c.disc(10, 7, 3.6, dim)
        c.shape(lambda x, y: (x - 10) ** 2 / 36 + (y - 18) ** 2 / 36 <= 1 and y <= 16.5, dim)
    out['edit_user.png'] = icon(20, 20, user, t)

    def clear(c, t):
        c.disc(10, 10, 7, dim)
        g = rgb(t['raised'])
        c.line(7, 7, 13, 13, 1.6, g)
        c.line(7, 13, 13, 7, 1.6, g)
    out['edit_clear.png'] = icon(20, 20, clear, t)

    def login_back(c, t):
        w, h = c.w, c.h
        p = int(w * 0.48)
        top, bottom = rgb(t['title']), rgb(t['back'])
        for y in range(h):
            row = mix(top, bottom, y / (h - 1))
            for x in range(p):
                c.px[y][x] = row
        c.rect(p, 0, w, h, rgb(t['panel']))
        for k in range(6):
            y0 = h - 60 - k * 22
            c.line(30 + k * 30, y0 + 40, 60 + k * 30, y0, 2, mix(gold, CLEAR, 0.6))
        c.frame(0, 0, w, h, rgb(t['border']))
    out['login_back.png'] = icon(720, 420, login_back, t)

    def arrow(up):
        def draw(c, t):
            col = rgb(t['up'] if up else t['down'])
            pts = [(6, 1), (11, 7), (8, 7), (8, 11), (4, 11), (4, 7), (1, 7)] if up else \
                  [(6, 11), (11, 5), (8, 5), (8, 1), (4, 1), (4, 5), (1, 5)]
            c.poly(pts, col)
        return draw
    out['limit_up.png'] = icon(12, 12, arrow(True), t)
    out['limit_down.png'] = icon(12, 12, arrow(False), t)
    out['price_arrow.png'] = strip([icon(12, 12, arrow(False), t), icon(12, 12, arrow(True), t)])

    def tool(kind):
        def draw(c, t):
            col = rgb(t['accent'])
            if kind in ('in', 'out'):
                c.round_rect(2, 5, 18, 16, 2, col)
                c.rect(2, 7, 18, 9, rgb(t['panel']))
                a = rgb(t['panel'])
                if kind == 'in':
                    c.poly([(10, 15), (14, 11), (6, 11)], a)
                else:
                    c.poly([(10, 10), (14, 14), (6, 14)], a)
            elif kind == 'delivery':
                c.poly([(10, 2), (18, 6), (18, 15), (10, 19), (2, 15), (2, 6)], col)
                c.line(2, 6, 10, 10, 1.2, rgb(t['panel']))
                c.line(18, 6, 10, 10, 1.2, rgb(t['panel']))
                c.line(10, 10, 10, 19, 1.2, rgb(t['panel']))
            else:
                c.round_rect(4, 2, 16, 18, 1.5, col)
                for k in range(4):
                    c.rect(7, 6 + k * 3, 14, 7 + k * 3, rgb(t['panel']))
        return draw
    out['tool_in.png'] = icon(20, 20, tool('in'), t)
    out['tool_out.png'] = icon(20, 20, tool('out'), t)
    out['tool_delivery.png'] = icon(20, 20, tool('delivery'), t)
    out['tool_statement.png'] = icon(20, 20, tool('statement'), t)

    def menu_cell(k):
        c = Canvas(16, 16)
        if k == 0:
            c.line(3, 8.5, 6.5, 12, 1.8, ink)
            c.line(6.5, 12, 13, 4.5, 1.8, ink)
        elif k == 1:
            c.ring(8, 6.5, 4, 1.5, ink)
            c.rect(3, 7, 13, 14, ink)
        elif k == 2:
            g_gear(c, ink, 0, 0)
        elif k == 3:
            c.ring(8, 8, 7, 1.4, ink)
            c.ring(8, 6.5, 2.6, 1.4, ink, gap=(200, 300))
            c.rect(7, 9, 9, 11, ink)
            c.rect(7, 12, 9, 14, ink)
        elif k == 4:
            c.ring(8, 8.5, 6, 1.5, ink, gap=(60, 120))
            c.line(8, 1.5, 8, 8, 1.6, ink)
        elif k == 5:
            c.line(2, 12, 6, 7, 1.5, ink)
            c.line(6, 7, 9, 10, 1.5, ink)
            c.line(9, 10, 14, 3, 1.5, ink)
        elif k == 6:
            g_ticks(c, ink, 0, 1)
        else:
            g_refresh(c, ink, 0, 0)
        return c
    out['menu_icons.png'] = strip([menu_cell(k) for k in range(8)])

    def lock(c, t):
        c.ring(48, 38, 20, 6, gold)
        c.rect(22, 38, 48 - 14, 56, CLEAR)
        c.round_rect(18, 44, 78, 92, 6, gold)
        c.disc(48, 62, 6, rgb(t['panel']))
        c.rect(46, 62, 51, 78, rgb(t['panel']))
    out['lock_screen.png'] = icon(96, 96, lock, t)

    conn = []
    for role in ('disabled', 'down', 'accent', 'up', 'up', 'up'):
        c = Canvas(16, 16)
        col = rgb(t[role])
        for k, hgt in enumerate((4, 8, 12)):
            c.rect(2 + k * 5, 14 - hgt, 5 + k * 5, 14, col)
        conn.append(c)
    out['conn_state.png'] = strip(conn)

    def envelope(c, t):
        c.round_rect(2, 4, 18, 16, 1.5, gold)
        c.line(2.5, 5, 10, 11, 1.3, rgb(t['panel']))
        c.line(17.5, 5, 10, 11, 1.3, rgb(t['panel']))
    out['sys_msg.png'] = icon(20, 20, envelope, t)

    def scroll_element(kind, pressed, vertical):
        c = Canvas(15, 15)
        c.rect(0, 0, 15, 15, rgb(t['press'] if pressed else t['thumb'] if kind == 'thumb' else t['track']))
        a = rgb(t['bright'] if pressed else t['dim'])
        if kind == 'first':
            c.poly([(7.5, 4.5), (11, 9.5), (4, 9.5)] if vertical else [(4.5, 7.5), (9.5, 4), (9.5, 11)], a)
        elif kind == 'last':
            c.poly([(7.5, 10.5), (11, 5.5), (4, 5.5)] if vertical else [(10.5, 7.5), (5.5, 4), (5.5, 11)], a)
        else:
            c.frame(0, 0, 15, 15, rgb(t['border']))
        return c
    out['scroll_h.png'] = strip([sliced([scroll_element(k, p, False) for k in ('first', 'thumb', 'last')])
                                 for p in (False, True)])
    out['scroll_v.png'] = stack([sliced([scroll_element(k, p, True) for k in ('first', 'thumb', 'last')], True)
                                 for p in (False, True)])

    def bar(col):
        cap = Canvas(4, 8)
        cap.round_rect(0, 0, 7, 7.99, 3.5, col)
        body = Canvas(8, 8, col)
        return sliced([cap, body])
    levels = [t['down'], t['ind'][1], t['ind'][5], t['up']]
    for k, v in enumerate(levels):
        out['risk_%d.png' % k] = bar(rgb(v))
    rest_body = Canvas(8, 8, rgb(t['raised']))
    rest_cap = Canvas(4, 8)
    rest_cap.round_rect(-3, 0, 3.99, 7.99, 3.5, rgb(t['raised']))
    out['risk_rest.png'] = sliced([rest_body, rest_cap])
    out['risk_pointer.png'] = icon(11, 7, lambda c, t: c.poly([(0, 0), (11, 0), (5.5, 7)], rgb(t['text'])), t)

    def tip_box(c, t):
        c.round_rect(0.5, 0.5, c.w - 0.5, c.h - 0.5, 4, rgb(t['raised']))
        for x in range(c.w):
            c.blend(x, c.h - 1, rgb(t['border']), 0.6)
        c.set(6, 0, MAGENTA)
        c.set(c.w - 7, 0, MAGENTA)
        c.set(0, 6, MAGENTA)
        c.set(0, c.h - 7, MAGENTA)
    out['tip_box.png'] = icon(22, 22, tip_box, t)

    def info(c, t):
        c.disc(8, 8, 7, rgb(t['blue']))
        w_ = rgb(0xFFFFFF)
        c.rect(7, 7, 9, 13, w_)
        c.rect(7, 3, 9, 5, w_)
    out['tips_icon.png'] = icon(16, 16, info, t)
    out['max_qty.png'] = icon(16, 16, info, t)

    def help_(c, t):
        c.disc(8, 8, 7, gold)
        k = rgb(t['panel'])
        c.ring(8, 6.2, 2.8, 1.5, k, gap=(200, 300))
        c.rect(7, 9, 9, 11, k)
        c.rect(7, 12, 9, 14, k)
    out['help.png'] = icon(16, 16, help_, t)

    def phone(c, t):
        c.round_rect(5, 1, 15, 19, 2, gold)
        c.rect(7, 4, 13, 15, rgb(t['panel']))
        c.disc(10, 17, 0.9, rgb(t['panel']))
    out['app.png'] = icon(20, 20, phone, t)

    def card(c, t):
        c.round_rect(0.5, 0.5, c.w - 0.5, c.h - 0.5, 8, rgb(t['raised']))
        c.disc(60, 60, 30, gold)
        c.disc(60, 50, 11, rgb(t['panel']))
        c.shape(lambda x, y: (x - 60) ** 2 + (y - 80) ** 2 <= 18 ** 2 and y <= 75, rgb(t['panel']))
        for k in range(3):
            c.round_rect(110, 36 + k * 22, 110 + (150 - k * 30), 44 + k * 22, 4, rgb(t['border']))
    out['personal.png'] = icon(300, 120, card, t)

    def about(c, t):
        logo(c, t, 64)
        for k in range(3):
            c.round_rect(80, 12 + k * 16, 80 + 250 - k * 60, 20 + k * 16, 4, rgb(t['border']))
    out['about.png'] = icon(340, 64, about, t)

    def deposit(c, t):
        c.rect(0, 0, c.w, c.h, rgb(t['panel']))
        c.frame(0, 0, c.w, c.h, rgb(t['border']))
        for k, role in enumerate(('blue', 'accent', 'down')):
            x = 20 + k * 95
            c.round_rect(x, 50, x + 70, 110, 6, rgb(t[role]))
            if k < 2:
                c.line(x + 74, 80, x + 90, 80, 2, rgb(t['text']))
                c.poly([(x + 91, 80), (x + 85, 75), (x + 85, 85)], rgb(t['text']))
    out['deposit_help.png'] = icon(300, 160, deposit, t)

    def toggle(glyph):
        states = []
        for s in range(3):
            els = []
            for on in (0, 1):
                c = Canvas(16, 16)
                col = rgb(t['disabled'] if s == 2 else (t['accent'] if on else (t['bright'] if s == 1 else t['dim'])))
                glyph(c, col, on)
                els.append(c)
            states.append(sliced(els))
        return strip(states)

    def g_panel(c, col, on):
        c.frame(1, 2, 15, 14, col)
        if on:
            c.rect(9, 2, 15, 14, col)
        else:
            c.rect(9, 2, 10, 14, col)

    def g_list(c, col, on):
        c.frame(1, 2, 15, 14, col)
        if on:
            c.rect(1, 9, 15, 14, col)
        else:
            c.rect(1, 9, 15, 10, col)

    def g_star(c, col, on):
        pts = []
        for k in range(10):
            r = 7 if k % 2 == 0 else 3
            a = -math.pi / 2 + k * math.pi / 5
            pts.append((8 + r * math.cos(a), 8.5 + r * math.sin(a)))
        if on:
            c.poly(pts, col)
        else:
            for k in range(10):
                c.line(pts[k][0], pts[k][1], pts[(k + 1) % 10][0], pts[(k + 1) % 10][1], 1.2, col)
    # navigation tabs: a glyph on the bar's colour, hovered and selected faces behind it
    def nav(glyph):
        cells = []
        for state in range(3):
            c = Canvas(NAV_W, NAV_H)
            if state == 1:
                c.round_rect(4, 3, NAV_W - 5, NAV_H - 3, 4, rgb(t['hover']))
            elif state == 2:
                c.round_rect(4, 3, NAV_W - 5, NAV_H - 3, 4, rgb(t['press']))
                c.rect(4, 8, 7, NAV_H - 8, rgb(t['accent']))
            ink = rgb(t['accent'] if state == 2 else (t['bright'] if state == 1 else t['text']))
            glyph(c, ink, NAV_W / 2.0, NAV_H / 2.0)
            cells.append(c)
        return strip(cells)

    def n_personal(c, ink, cx, cy):
        c.disc(cx, cy - 7, 7, ink)
        c.round_rect(cx - 13, cy + 3, cx + 13, cy + 16, 6, ink)

    def n_news(c, ink, cx, cy):
        c.frame(int(cx - 13), int(cy - 13), int(cx + 13), int(cy + 13), ink)
        for k in range(4):
            c.rect(int(cx - 9), int(cy - 8 + k * 5), int(cx + 9 - (6 if k == 3 else 0)), int(cy - 6 + k * 5), ink)

    def n_service(c, ink, cx, cy):
        c.ring(cx, cy - 1, 11, 2.4, ink, gap=(200, 340))
        c.round_rect(cx - 14, cy - 2, cx - 8, cy + 9, 2, ink)
        c.round_rect(cx + 8, cy - 2, cx + 14, cy + 9, 2, ink)
        c.line(cx + 11, cy + 9, cx + 2, cy + 14, 1.8, ink)

    def n_own(c, ink, cx, cy):
        pts = []
        for k in range(10):
            r = 14 if k % 2 == 0 else 6
            a = -math.pi / 2 + k * math.pi / 5
            pts.append((cx + r * math.cos(a), cy + 1 + r * math.sin(a)))
        c.poly(pts, ink)

    def n_quotes(c, ink, cx, cy):
        c.line(cx - 14, cy + 12, cx + 14, cy + 12, 1.6, ink)
        c.line(cx - 13, cy + 6, cx - 5, cy - 3, 2.2, ink)
        c.line(cx - 5, cy - 3, cx + 2, cy + 3, 2.2, ink)
        c.line(cx + 2, cy + 3, cx + 13, cy - 11, 2.2, ink)

    def n_trade(c, ink, cx, cy):
        for k, (lo, hi, y0, y1) in enumerate(((-10, 4, -4, 10), (-2, 12, -10, 6), (6, 14, -6, 2))):
            x = cx - 12 + k * 10
            c.line(x + 2, cy + lo, x + 2, cy + hi, 1.4, ink)
            c.rect(int(x), int(cy + y0), int(x + 5), int(cy + y1), ink)

    out['nav_personal.png'] = nav(n_personal)
    out['nav_news.png'] = nav(n_news)
    out['nav_service.png'] = nav(n_service)
    out['nav_own_list.png'] = nav(n_own)
    out['nav_quotes.png'] = nav(n_quotes)
    out['nav_trade.png'] = nav(n_trade)
    out['check_panel.png'] = toggle(g_panel)
    out['check_list.png'] = toggle(g_list)
    out['check_star.png'] = toggle(g_star)

    for f in sorted(set(v[0] for v in IMAGES.values())):
        write('Res/%s/%s' % (name, f), out[f].png())


# ----------------------------------------------------------------------------------------------
# Frame entries, layouts, tab strips, name groups, language and menu files.

# News categories of frame entry 13 (name, service path) on the local news service, and the
# request templates and article page every category reads.
NEWS_URL = 'http://127.0.0.1:19130'
NEWS_CATEGORIES = [('要闻', 'headline'), ('市场', 'market'), ('公告', 'notice')]


def news_list_json(key):
    return '{"count":10,"page":1,"channel":"%s","client":"KWTR"}\n' % key


def news_content_json(key):
    return '{"news_id":"","channel":"%s","client":"KWTR"}\n' % key


ZIXUN_TEMPLATE = """<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>%title%</title>
<style>
body { margin: 0; padding: 16px 24px; background: #FFFFFF; color: #1E1F22;
       font-family: "Microsoft YaHei", "SimSun", sans-serif; font-size: 14px; line-height: 1.7; }
h1 { margin: 0 0 6px 0; font-size: 20px; color: #1E1F22; }
.time { margin-bottom: 14px; padding-bottom: 8px; border-bottom: 2px solid #C27C00; color: #6B7280; font-size: 12px; }
.content p { margin: 0 0 10px 0; text-indent: 2em; }
.foot { margin-top: 20px; color: #A8ADB5; font-size: 12px; }
</style>
</head>
<body>
<h1>%title%</h1>
<div class="time">发布时间：%datetime%</div>
<div class="content">%content%</div>
<div class="foot">以上资讯仅供参考，不构成投资建议。</div>
</body>
</html>
"""


FRAME = [  # name;number;values (entry i is line i of section info)
    ('list_tab', '24;0x141'),                            # 0 list dialog tabs: page height, style (hex)
    ('depth_panel', '30;15;40;0.5'),                     # 1 five-level row, ten-level row, label width, price share
    ('quote_card', '6;194;4;6;4;4;36;6;80;24;74;54;18;30;70;18;38;50;22;4'),  # 2 P0..P19
    ('tool_bar', '32;1;入金;出金;提货;日结单'),           # 3 button height, separator height, four captions
    ('auto_layout', '10;8;10;10;70;120;70;120;24;22;5'),  # 4 gaps, margins, label and edit widths, heights
    ('lock_screen', '0.45;20;10'),                       # 5 fraction, gap under the picture, row gap
    ('reserved', '0'),                                   # 6
    ('popup_menu', '0;0;28'),                            # 7 value 2: menu item height
    ('account', '0.8;5;0.5;0;5;5;30;30;2'),              # 8 pie and panel layout
    ('login', '0.48;10;55;60;20;220;15;0.3;50;45;150,45;0,0;0'),  # 9 login window layout
    ('menu_bar', '700,5;25;20'),                         # 10 offset size, height, text offset
    ('reserved', '0'),                                   # 11
    ('reserved', '0'),                                   # 12
    ('news', ';'.join('%s,%s/news/%s/list,%s/news/%s/content' % (n, NEWS_URL, k, NEWS_URL, k)
                      for n, k in NEWS_CATEGORIES)),  # 13 categories: name, list and content address
    ('personal', '10;10;80;30;4;320,160;320,200;0;300,120'),  # 14 personal centre
    ('web_pages', '帮助中心∧https://www.example.com/help∧900,600;'
                  '风险揭示∧https://www.example.com/risk∧800,600'),  # 15 web pages: title, address, size
    ('trade_route', ';'),                                # 16 path of each route index (0: none)
    ('about', '460,400;30;15;30;10;10;150;10'),          # 17 about window
    ('main_window', '40;100;30'),                        # 18 title height, tab bar width, status height
]


def frame_cfg():
    lines = ['[info]']
    for i, (n, v) in enumerate(FRAME):
        lines.append('%s;%d;%s' % (n, i, v))
    return '\n'.join(lines) + '\n'


def item(attrs):
    return '  <item %s/>' % ' '.join('%s="%s"' % kv for kv in attrs)


LAYOUTS = [
    # 0: depth head of the right panel: names and the favourite toggle.
    (0, 'pankou_head', {'gap': '4'}, [
        [('name', 'head'), ('calc_mode', '3')],
        # laid out in document order: the button first, the names refer to it
        [('id', '9'), ('name', 'favourite'), ('calc_mode', '1'), ('right', 'refer:parent|R|-%gap%'),
         ('top', 'refer:parent|T|6'), ('width', '16'), ('height', '16')],
        [('id', '0'), ('name', 'show_name'), ('field', '10240'), ('left', 'refer:parent|L|%gap%'),
         ('top', 'refer:parent|T|0'), ('width', '120'), ('bottom', 'refer:parent|B|0')],
        [('id', '1'), ('name', 'stock_name'), ('field', '10230'), ('left', 'refer:0|R|%gap%'),
         ('top', 'refer:parent|T|0'), ('right', 'refer:9|L|-%gap%'), ('bottom', 'refer:parent|B|0')],
    ]),
    # 1: right panel: head, multi-level quotes, card, tick list, hover button, separators.
    (1, 'right_view', {}, [
        [('name', 'panel'), ('calc_mode', '3')],
        [('id', '0'), ('name', 'head'), ('left', 'refer:parent|L|0'), ('right', 'refer:parent|R|0'),
         ('top', 'refer:parent|T|0'), ('height', '28')],
        [('id', '4'), ('proy', 'line'), ('line', '15'), ('left', 'refer:parent|L|0'),
         ('right', 'refer:parent|R|0'), ('top', 'refer:0|B|0'), ('height', '1')],
        # the two quote panels are as high as their rows (asked from them at every pass)
        [('id', '1'), ('name', 'multi_quote'), ('calc_mode', '2'), ('left', 'refer:parent|L|0'),
         ('right', 'refer:parent|R|0'), ('top', 'refer:4|B|4')],
        [('id', '5'), ('proy', 'line'), ('line', '15'), ('left', 'refer:parent|L|0'),
         ('right', 'refer:parent|R|0'), ('top', 'refer:1|B|4'), ('height', '1')],
        [('id', '2'), ('name', 'card'), ('calc_mode', '2'), ('left', 'refer:parent|L|0'),
         ('right', 'refer:parent|R|0'), ('top', 'refer:5|B|4')],
        [('id', '6'), ('proy', 'line'), ('line', '15'), ('left', 'refer:parent|L|0'),
         ('right', 'refer:parent|R|0'), ('top', 'refer:2|B|4'), ('height', '1')],
        [('id', '3'), ('name', 'tick_list'), ('left', 'refer:parent|L|0'), ('right', 'refer:parent|R|0'),
         ('top', 'refer:6|B|0'), ('bottom', 'refer:parent|B|0')],
        [('id', '9'), ('name', 'hover'), ('right', 'refer:parent|R|-2'), ('top', 'refer:6|B|2'),
         ('width', '20'), ('height', '20')],
        [('id', '10'), ('name', 'tick_detail'), ('right', 'refer:parent|R|-2'), ('top', 'refer:6|B|2'),
         ('width', '18'), ('height', '18')],
    ]),
    # 2: quote list page: market tabs, list, right panel, depth toggle.
    (2, 'quote_page', {'tab': '26', 'panel': '260'}, [
        [('name', 'page'), ('calc_mode', '3')],
        [('id', '2'), ('name', 'right_panel'), ('right', 'refer:parent|R|0'), ('top', 'refer:parent|T|0'),
         ('width', '%panel%'), ('bottom', 'refer:parent|B|0'), ('hide_mode', '4')],
        [('id', '0'), ('name', 'tabs'), ('left', 'refer:parent|L|0'), ('right', 'refer:2|L|0'),
         ('bottom', 'refer:parent|B|0'), ('height', '%tab%')],
        [('id', '1'), ('name', 'list'), ('left', 'refer:parent|L|0'), ('right', 'refer:2|L|0'),
         ('top', 'refer:parent|T|0'), ('bottom', 'refer:0|T|0')],
        [('id', '6'), ('name', 'depth_toggle'), ('right', 'refer:2|L|-4'), ('bottom', 'refer:parent|B|-5'),
         ('width', '16'), ('height', '16')],
    ]),
    # 3: chart page: period tabs, chart, list tabs, list, indicator tabs, right panel, two toggles.
    (3, 'chart_page', {'tab': '24', 'panel': '260', 'list': '180'}, [
        [('name', 'page'), ('calc_mode', '3')],
        [('id', '5'), ('name', 'right_panel'), ('right', 'refer:parent|R|0'), ('top', 'refer:parent|T|0'),
         ('width', '%panel%'), ('bottom', 'refer:parent|B|0'), ('hide_mode', '4')],
        [('id', '0'), ('name', 'period_tabs'), ('left', 'refer:parent|L|0'), ('right', 'refer:5|L|-48'),
         ('top', 'refer:parent|T|0'), ('height', '%tab%')],
        [('id', '6'), ('name', 'panel_button'), ('right', 'refer:5|L|-4'), ('top', 'refer:parent|T|4'),
         ('width', '16'), ('height', '16')],
        [('id', '7'), ('name', 'list_button'), ('right', 'refer:6|L|-6'), ('top', 'refer:parent|T|4'),
         ('width', '16'), ('height', '16')],
        [('id', '3'), ('name', 'list'), ('left', 'refer:parent|L|0'), ('right', 'refer:5|L|0'),
         ('bottom', 'refer:parent|B|0'), ('height', '%list%'), ('hide_mode', '8')],
        [('id', '2'), ('name', 'list_tabs'), ('left', 'refer:parent|L|0'), ('right', 'refer:5|L|0'),
         ('bottom', 'refer:3|T|0'), ('height', '%tab%'), ('hide_mode', '8')],
        [('id', '4'), ('name', 'indicator_tabs'), ('left', 'refer:parent|L|0'), ('right', 'refer:5|L|0'),
         ('bottom', 'refer:2|T|0'), ('height', '%tab%'), ('hide_mode', '8')],
        [('id', '1'), ('name', 'chart'), ('left', 'refer:parent|L|0'), ('right', 'refer:5|L|0'),
         ('top', 'refer:0|B|0'), ('bottom', 'refer:4|T|0')],
    ]),
    # 4: title bar: logo, product name, menu bar, window buttons, style button, messages, app picture.
    (4, 'title_bar', {'btn': '30'}, [
        [('name', 'bar'), ('calc_mode', '3')],
        [('id', '0'), ('name', 'logo'), ('left', '8'), ('top', '6'), ('calc_mode', '1')],
        [('id', '1'), ('name', 'product'), ('left', 'refer:0|R|6'), ('top', '0'), ('width', '60'),
         ('bottom', 'refer:parent|B|0')],
        [('id', '2'), ('name', 'menu_bar'), ('left', 'refer:1|R|10'), ('top', 'refer:parent|B|-32'),
         ('width', '420'), ('height', '25')],
        [('id', '3'), ('name', 'close'), ('right', 'refer:parent|R|0'), ('top', '0'),
         ('width', '%btn%'), ('height', '24')],
        [('id', '4'), ('name', 'maximise'), ('right', 'refer:3|L|0'), ('top', '0'),
         ('width', '%btn%'), ('height', '24'), ('hide_mode', '4')],
        [('id', '5'), ('name', 'restore'), ('right', 'refer:4|L|0'), ('top', '0'),
         ('width', '%btn%'), ('height', '24'), ('hide_mode', '4')],
        [('id', '6'), ('name', 'minimise'), ('right', 'refer:5|L|0'), ('top', '0'),
         ('width', '%btn%'), ('height', '24')],
        [('id', '7'), ('name', 'style'), ('right', 'refer:6|L|0'), ('top', '0'),
         ('width', '%btn%'), ('height', '24')],
        [('id', '8'), ('name', 'messages'), ('right', 'refer:7|L|-8'), ('top', '2'), ('width', '90'),
         ('height', '20'), ('hide_mode', '4')],
        [('id', '10'), ('name', 'app'), ('right', 'refer:8|L|-8'), ('top', '2'), ('calc_mode', '1')],
    ]),
    # 6: status bar: index view behind, clock and connection state at the right.
    (6, 'status_bar', {}, [
        [('name', 'bar'), ('calc_mode', '3')],
        [('id', '2'), ('name', 'connection'), ('right', 'refer:parent|R|-8'), ('top', '7'), ('calc_mode', '1')],
        [('id', '1'), ('name', 'clock'), ('right', 'refer:2|L|-8'), ('top', '0'), ('width', '64'),
         ('bottom', 'refer:parent|B|0')],
    ]),
    # 7: one bar of the index view: name, price, arrow, change. A W fraction is an edge position
    # (the parent's left plus the fraction of its width), so the panels give right edges.
    (7, 'index_bar', {}, [
        [('name', 'bar'), ('calc_mode', '3')],
        [('id', '0'), ('name', 'name'), ('left', 'refer:parent|L|6'), ('top', '0'), ('right', 'refer:parent|W|0.35'),
         ('bottom', 'refer:parent|B|0')],
        [('id', '1'), ('name', 'price'), ('left', 'refer:0|R|0'), ('top', '0'), ('right', 'refer:parent|W|0.65'),
         ('bottom', 'refer:parent|B|0')],
        [('id', '2'), ('name', 'arrow'), ('field', '10083'), ('left', 'refer:1|R|2'), ('top', '0'), ('width', '12'),
         ('bottom', 'refer:parent|B|0')],
        [('id', '3'), ('name', 'change'), ('left', 'refer:2|R|2'), ('top', '0'), ('right', 'refer:parent|R|-4'),
         ('bottom', 'refer:parent|B|0')],
    ]),
    # 8: notice list dialog: two buttons above the list.
    (8, 'notice_list', {'gap': '6'}, [
        [('name', 'dialog'), ('calc_mode', '3')],
        [('id', '0'), ('name', 'query'), ('left', 'refer:parent|L|%gap%'), ('top', 'refer:parent|T|%gap%'),
         ('width', '80'), ('height', '24')],
        [('id', '1'), ('name', 'details'), ('left', 'refer:0|R|%gap%'), ('top', 'refer:parent|T|%gap%'),
         ('width', '80'), ('height', '24')],
        [('id', '2'), ('name', 'list'), ('left', 'refer:parent|L|%gap%'), ('right', 'refer:parent|R|-%gap%'),
         ('top', 'refer:0|B|%gap%'), ('bottom', 'refer:parent|B|-%gap%')],
    ]),
    # 9: day buttons of the time-share view at its top right.
    (9, 'day_buttons', {}, [
        [('name', 'view'), ('calc_mode', '3')],
        [('id', '9'), ('name', 'button_bar'), ('right', 'refer:parent|R|-60'), ('top', 'refer:parent|T|2'),
         ('width', '40'), ('height', '18')],
        [('id', '0'), ('name', 'more_days'), ('left', 'refer:9|L|2'), ('top', 'refer:9|T|0'),
         ('width', '18'), ('height', '18')],
        [('id', '1'), ('name', 'fewer_days'), ('left', 'refer:0|R|2'), ('top', 'refer:9|T|0'),
         ('width', '18'), ('height', '18')],
    ]),
]


def layout_xml():
    out = [XML_HEAD]
    for lid, name, named, items in LAYOUTS:
        extra = ''.join(' %s="%s"' % kv for kv in named.items())
        out.append('<layout id="%d" name="%s"%s>' % (lid, name, extra))
        out.extend(item(a) for a in items)
        out.append('</layout>')
    return '\n'.join(out) + '\n'


TAB_COLOURS = ('back_color="63" frame_color="64" font="14" item_back_color="65" item_high_back_color="138"'
               ' item_sel_back_color="66" item_text_color="62" item_sel_text_color="137"')
TABS = [
    # id, name, style, item size, items (id, caption, param)
    # the quote list's markets: each param is the id of a market configuration (market.xml, -1 the favourites)
    (1, 'markets', 0x181, '80,26', [(0, '自选', -1), (1, '黄金现货', 24832), (2, '国际金', 25344), (3, '外汇', 33024)]),
    (2, 'periods', 0x141, '52,24', [(0, '分时', 0), (10, '分笔', 0), (1, '日线', 0), (2, '周线', 0), (3, '月线', 0),
                                  (4, '1分钟', 0), (5, '5分钟', 0), (6, '15分钟', 0), (7, '30分钟', 0),
                                  (8, '60分钟', 0), (9, '180分钟', 0), (11, '自定义', 0)]),
    (3, 'lists', 0x141, '80,24', [(0, '自选', -1), (1, '黄金', 1), (2, '白银', 2)]),
    (4, 'main_indicators', 0x181, '56,22', [(0, 'MA', 0), (1, 'BOLL', 1)]),
    (5, 'pane_indicators', 0x181, '56,22', [(k, code, k) for k, code in enumerate(
        ('VOL', 'MACD', 'KDJ', 'RSI', 'CR', 'PSY', 'WR', 'DMA', 'TRIX', 'BIAS', 'ARBR', 'CCI', 'DMI'))]),
]


# The main window's navigation bar (record 0): image tabs down the left strip; each item's
# "param" names the pane of its page, "img" its picture; the personal information item shows
# its page as a popup while hovered ("hover"), customer service opens a window of "size".
NAV_W, NAV_H = 100, 64
NAV_STYLE = 0x122  # vertical, arrows when the tabs do not fit
NAV_ITEMS = [
    (0, '个人信息', 3, 75, ' hover="1"'),
    (3, '自选', 0, 78, ''),
    (4, '行情', 0, 79, ''),
    (5, '交易', 4, 80, ''),
    (1, '资讯', 2, 76, ''),
    (2, '客服', 5, 77, ' size="900,800"'),
]


def tab_xml():
    out = [XML_HEAD]
    out.append('<tab id="0" name="main_nav" style="0x%X" item_size="%d,%d" length="%d" %s>'
               % (NAV_STYLE, NAV_W, NAV_H, NAV_H, TAB_COLOURS))
    for iid, cap, param, img, extra in NAV_ITEMS:
        out.append('  <item id="%d" name="%s" param="%d" img="%d" length="%d"%s/>' % (iid, cap, param, img, NAV_H, extra))
    out.append('</tab>')
    for tid, name, style, size, items in TABS:
        length = size.split(',')[0]
        out.append('<tab id="%d" name="%s" style="0x%X" item_size="%s" length="%s" %s>'
                   % (tid, name, style, size, length, TAB_COLOURS))
        for iid, cap, param in items:
            out.append('  <item id="%d" name="%s" param="%d"/>' % (iid, cap, param))
        out.append('</tab>')
    return '\n'.join(out) + '\n'


POPUPS = [(0, 'main_window'), (1, 'quote_window')]


def popup_xml():
    out = [XML_HEAD]
    for pid, name in POPUPS:
        out.append('<item id="%d" name="%s" rect="-1,-1,-1,-1" is_max="0"/>' % (pid, name))
    return '\n'.join(out) + '\n'


# Banks of the transfer and statement screens; the trading-server peer's bank fixtures use these ids.
BANKS = [(1, '中国工商银行'), (2, '中国农业银行'), (3, '中国银行'), (4, '中国建设银行'), (5, '交通银行')]


def bank_xml():
    out = [XML_HEAD]
    for bid, name in BANKS:
        out.append('<bank id="%d" name="%s" icon=""/>' % (bid, name))
    return '\n'.join(out) + '\n'


# The trading module's settings. The addresses are the local peers that scripts/run.sh starts;
# check_key is the demo key the trading-server peer shares (a deployment replaces it) and
# ca_file, relative to the program folder, the test CA that run.sh makes there.
TRADE_PORT = 18443
PUSH_PORT = 18444
CONFIG_INI = """[info]
show_take_sheet_date=1
default_take_pwd=135790
ShowOffLine=1
print=11
DebugWindow=0
SetListcfg=0
LocalMatchHis=0
time_out=5
query_delay=5
trade_route=
trade_svr=https://127.0.0.1:%d/
broadcast_svr=127.0.0.1:%d
check_key=ZyDemoCheckKey16
ca_file=Cert\\ca.pem
bank_no=0000
branch_id=B00000
CheckTradePrice=1
OrderFlowTimer=5
QueryOrderMatchDelay=2
QueryOrderMatchCount=20
ModifyOrderDelay=5000
AboutProgramName=贵金属交易客户端
AboutTelephone=400-000-0000
AboutRights=版权所有 保留一切权利
""" % (TRADE_PORT, PUSH_PORT)

COPYRIGHT_TXT = """本软件供交易所会员及其客户使用。

未经许可，不得复制、修改或分发本软件的任何部分。
使用本软件即表示同意遵守交易所的交易规则及相关协议。
"""

USER_FLAGS = [('QtLoadAllInst', 0), ('ActiveOrderCheckInterval', 1), ('MatchFlash', 1), ('MatchCheckInterval', 1),
              ('PartMatchTime', 2), ('AllMatchTime', 2), ('ShowDeferMode', 0), ('AskConfirm', 1),
              ('PosiOFConfirm', 1), ('CancelOrderConfirm', 1), ('ModifyOrderConfirm', 1), ('ClickUpdateTrade', 1),
              ('DbClickUpdateTrade', 1), ('CovPosiConfirm', 1), ('ClickUpdateOrder', 1), ('DClickSendOrder', 1),
              ('ActiveOrder', 1), ('OppCovConfirm', 1), ('FundShowList', 1), ('MultiQtShowMode', 0),
              ('PreOrderConfirm', 1), ('checkAskCreatePreorder', 1), ('TipsAndFeedBackOrderSucceed', 0),
              ('TipsAndFeedBackOrderFail', 0), ('TipsAndFeedBackDealSucceed', 0),
              ('TipsAndFeedBackCancelSucceed', 0), ('TipsAndFeedBackCancelFail', 0), ('AutoLockScreenFreeTime', 0)]
USER_TEXTS = ['TipsAndFeedBackOrderSucceedSoundFile', 'TipsAndFeedBackOrderFailSoundFile',
              'TipsAndFeedBackDealSucceedSoundFile', 'TipsAndFeedBackCancelSucceedSoundFile',
              'TipsAndFeedBackCancelFailSoundFile', 'TipsAndFeedBackOpenCloseRestSoundFile',
              'TipsAndFeedBackBeforeDealSoundFile', 'TipsAndFeedBackBeforeDealTime']


def config_user_ini():
    lines = ['[system]'] + ['%s=%d' % kv for kv in USER_FLAGS] + ['%s=' % k for k in USER_TEXTS]
    return '\n'.join(lines) + '\n'


# Column files of the trading module's lists (Setting\List\<list>.ini, section Info): per list
# the column ids, Chinese and English titles, widths, alignments (0 left, 1 right, else centre)
# and the columns shown by default.
COLUMN_FILES = {
    'StopPL': [
        # id, title, English title, width, English width, alignment
        ('instID', '合约代码', 'Contract', 100, 100, 0),
        ('Loss', '止损调整价位', 'Stop loss', 100, 100, 1),
        ('surplus', '止盈调整价位', 'Stop profit', 100, 100, 1),
        ('FollowLoss', '追踪止损调整价位', 'Trailing stop', 120, 120, 1),
    ],
    # the favourites page: instruments and favourites
    'instlist': [
        ('instID', '合约代码', 'Contract', 90, 90, 0),
        ('instName', '合约名称', 'Name', 100, 100, 0),
    ],
    'selinstlist': [
        ('instID', '合约代码', 'Contract', 90, 90, 0),
        ('instName', '合约名称', 'Name', 100, 100, 0),
    ],
}


def column_ini(rows, section='Info'):
    """A list column file: rows of (id, title, English title, width, English width, align),
    every column shown in this order."""
    def joined(values):
        return ''.join('%s\u2227' % v for v in values)
    idx = range(len(rows))
    keys = [('AllColumnIDs', [r[0] for r in rows]), ('AllColumnNames', [r[1] for r in rows]),
            ('AllColumnNamesEn', [r[2] for r in rows]), ('AllColumnWidths', [r[3] for r in rows]),
            ('AllColumnWidthsEn', [r[4] for r in rows]), ('AllColumnAligns', [r[5] for r in rows]),
            ('DefaultColumnIndexs', idx), ('ShowFlag', [0] * len(rows)), ('UserColumnIndexs', idx)]
    return '[%s]\n' % section + ''.join('%s=%s\n' % (k, joined(v)) for k, v in keys)


# Columns of the drawn lists (QuoteCfg/other_list_field.xml, other_list.xml): font 29, text colour 17,
# cell back colour 23, header back colour 18, grid line styles 13/12 (cells) and 11/10 (header).
# DrawText formats: 0x24 left, 0x25 centred, both single-line and vertically centred.
LIST_FIELDS = [
    # id, name, width, format
    (1, '编号', 60, 0x25),
    (2, '发布时间', 140, 0x25),
    (3, '标题', 360, 0x24),
    (4, '状态', 60, 0x25),
]
LISTS = [
    # id, name, field ids, widths
    (1, '公告列表', (1, 2, 3, 4), (60, 140, 360, 60)),
]


def list_field_xml():
    out = [XML_HEAD]
    for fid, name, width, fmt in LIST_FIELDS:
        out.append('<field id="%d" name="%s" font="29" format="0x%X" back_color="23" text_color="17" '
                   'text_color_type="0" col_type="0" head_font="29" head_text_color="17" head_back_color="18" '
                   'line_x_color="13" line_y_color="12" head_line_x_color="11" head_line_y_color="10" '
                   'width="%d"/>' % (fid, name, fmt, width))
    return '\n'.join(out) + '\n'


def list_xml():
    out = [XML_HEAD]
    for lid, name, fields, widths in LISTS:
        out.append('<list id="%d" name="%s" field="%s" width="%s"/>'
                   % (lid, name, ','.join(map(str, fields)), ','.join(map(str, widths))))
    return '\n'.join(out) + '\n'


MENU_FILES = ['menu_system.xml', 'menu_quote.xml', 'menu_analysis.xml', 'menu_trade.xml', 'menu_help.xml',
              'menu_price.xml', 'menu_chart.xml']

NAME_GROUPS = [
    ('主题', ['dark', 'light']),
    ('语言', ['chs.ini', 'eng.ini']),
    ('菜单', MENU_FILES),
    ('连接状态', ['未连接', '已连接', '正在连接', '连接失败', '登录失败', '连接断开']),
    ('行情卡片', ['开盘', '最高', '最低', '昨收', '昨结', '成交量']),
    ('风险等级', ['安全', '警示', '追保', '强平']),
    ('资金构成', ['可用资金', '冻结资金', '占用保证金']),
    ('资金项目', ['客户号', '浮动盈亏', '动态权益', '当前余额']),
    ('个人中心', ['个人中心', '账户信息', '客户姓名', '客户账号', '手机号码']),
]


# Column files of the order lists: (id, title, English title, width, alignment 0 left 1 right
# 2 centre); every column shown in this order.
ENTR_FLOW_COLUMNS = [
    ('instID', '合约代码', 'Instrument', 90, 0), ('exchType', '交易类型', 'Trade type', 90, 0),
    ('price', '委托价格', 'Price', 80, 1), ('amount', '委托数量', 'Amount', 70, 1),
    ('remainAmount', '剩余数量', 'Remain', 70, 1), ('state', '状态', 'State', 80, 2),
    ('orderType', '报单类型', 'Order type', 80, 2), ('applyTime', '申报时间', 'Apply time', 80, 2),
    ('matchNo', '成交编号', 'Match no', 90, 0), ('matchTime', '成交时间', 'Match time', 80, 2),
    ('rspMsg', '描述', 'Message', 140, 0), ('localOrderNo', '本地报单号', 'Local no', 100, 0),
    ('orderNo', '报单号', 'Order no', 110, 0),
]
MATCH_FLOW_COLUMNS = [
    ('instID', '合约代码', 'Instrument', 90, 0), ('exchType', '交易类型', 'Trade type', 90, 0),
    ('amount', '成交数量', 'Amount', 70, 1), ('price', '成交价格', 'Price', 80, 1),
    ('matchNo', '成交编号', 'Match no', 100, 0), ('matchTime', '成交时间', 'Match time', 80, 2),
    ('orderNo', '报单号', 'Order no', 110, 0),
]
PRE_ORDER_COLUMNS = [
    ('Type', '预埋单类型', 'Type', 130, 0), ('State', '状态', 'State', 70, 2),
    ('TriCondition', '触发条件', 'Trigger', 170, 0), ('ProdCode', '合约代码', 'Instrument', 80, 0),
    ('ExchType', '交易类型', 'Trade type', 90, 0), ('Price', '价格', 'Price', 90, 1),
    ('hand', '手数', 'Hands', 50, 1), ('Time', '创建时间', 'Created', 70, 2),
    ('OrderType', '报单类型', 'Order type', 80, 2),
]


def list_ini(columns):
    return column_ini([(i, n, e, w, w + 10, a) for i, n, e, w, a in columns], section='info')


def name_convert():
    lines = ['[名词转换]']
    for i, (label, names) in enumerate(NAME_GROUPS):
        lines.append('%s;%d;%s' % (label, i, ';'.join(names)))
    return '\n'.join(lines) + '\n'


# The main program's other settings (never written by it): item 0 the usage-report server
# (none: no reports) and its time-out in seconds; item 1 the customer-service page.
OTHER_XML = XML_HEAD + '<item id="0" svr_addr="" timeout="30"/>\n<item id="1" url="http://127.0.0.1:19130/kefu"/>\n'
# Log sources of the log-sending dialog (name, logging channel, folder under the program folder)
# and the bulletin server.
OTHER_XML += ('<item id="2" log_path="系统日志,sys,Setting\\log\\sys;业务日志,user,Setting\\log\\user;'
              '行情日志,quote,Setting\\log\\quote"/>\n')
OTHER_XML += '<item id="3" addr="127.0.0.1" port="15300"/>\n'

# The page of one member bulletin: %title%, %date% and %content% are replaced as they stand.
BULLETIN_TEMPLATE = """<!DOCTYPE html>
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=gbk">
<title>%title%</title>
<style>
body { margin: 0; background: #f4f5f7; color: #333333; font-family: "微软雅黑", "宋体", sans-serif; font-size: 14px; }
.head { background: #1f2633; color: #e8c168; padding: 14px 20px; }
.head h1 { margin: 0; font-size: 18px; font-weight: bold; }
.date { color: #9aa3b2; font-size: 12px; margin-top: 6px; }
.body { background: #ffffff; margin: 12px; padding: 16px 20px; border: 1px solid #d9dde3; line-height: 1.7; }
</style>
</head>
<body>
<div class="head"><h1>%title%</h1><div class="date">发布时间：%date%</div></div>
<div class="body">%content%</div>
</body>
</html>
"""

# Log clean-up of the main program's log folders under the setting folder: folder, days kept,
# file endings.
FILE_CLEAR_INI = """[LogClear]
mode=1
last_date=
info=log\\sysˇ30ˇ.log｜log\\userˇ30ˇ.log｜log\\quoteˇ30ˇ.log
"""

# The installed version; no update server (IP empty): Patchel2 ends at once.
CLIENT_VERSION = '1.0.0.1'
UPDATE_INI = '[Update]\nVERSION=%s\nIP=\n' % CLIENT_VERSION
# ----------------------------------------------------------------------------------------------
# Column files of the list windows (Setting/List/<name>.ini): id, Chinese title, English title,
# width, align (0 left, 1 right), every column shown in this order.

LIST_FILES = {
    'ServerFund': [
        ('r_surplus', '浮动盈亏', 'Float P/L', 100, 1), ('f_curr_bal', '当前余额', 'Balance', 110, 1),
        ('f_can_use_bal', '可用资金', 'Usable', 110, 1), ('f_can_get_bal', '可提资金', 'Withdrawable', 110, 1),
        ('f_exch_froz_bal', '交易冻结', 'Trade frozen', 100, 1), ('f_posi_margin', '持仓保证金', 'Position margin', 110, 1),
        ('f_base_margin', '基础保证金', 'Base margin', 100, 1), ('f_take_margin', '提货保证金', 'Take margin', 100, 1),
        ('f_stor_margin', '库存保证金', 'Storage margin', 100, 1), ('f_pt_reserve', '铂金准备金', 'Pt reserve', 100, 1),
        ('f_ag_margin', '白银保证金', 'Ag margin', 100, 1)],
    'ServerStore': [
        ('prod_code', '品种', 'Variety', 90, 0), ('all_amt', '库存总量', 'Total', 90, 1),
        ('useful_amt', '可用库存', 'Usable', 90, 1), ('can_get_amt', '可提库存', 'Withdrawable', 90, 1),
        ('today_in', '今日存入', 'Deposited', 90, 1), ('today_out', '今日提出', 'Drawn', 90, 1),
        ('exch_freeze', '交易冻结', 'Trade frozen', 90, 1), ('app_freeze_amt', '提货冻结', 'Take frozen', 90, 1),
        ('unit_cost', '库存成本', 'Unit cost', 90, 1), ('s_offset_froz', '充抵冻结', 'Offset frozen', 90, 1)],
    'ServerPosi': [
        ('prod_code', '合约代码', 'Contract', 90, 0), ('long_amt', '多仓', 'Long', 70, 1),
        ('short_amt', '空仓', 'Short', 70, 1), ('can_use_long', '可用多仓', 'Usable long', 80, 1),
        ('can_use_short', '可用空仓', 'Usable short', 80, 1), ('day_open_long', '今开多仓', 'Opened long', 80, 1),
        ('day_open_short', '今开空仓', 'Opened short', 80, 1), ('day_cov_long', '今平多仓', 'Closed long', 80, 1),
        ('day_cov_short', '今平空仓', 'Closed short', 80, 1), ('day_deli_long', '今交收多仓', 'Delivered long', 90, 1),
        ('day_deli_short', '今交收空仓', 'Delivered short', 90, 1),
        ('day_cov_long_froz', '平多冻结', 'Close long frozen', 80, 1),
        ('day_cov_short_froz', '平空冻结', 'Close short frozen', 80, 1),
        ('day_deli_long_forz', '交收多冻结', 'Deliver long frozen', 90, 1),
        ('day_deli_short_forz', '交收空冻结', 'Deliver short frozen', 90, 1),
        ('long_open_avg_price', '多仓开仓均价', 'Long open avg', 100, 1),
        ('short_open_avg_price', '空仓开仓均价', 'Short open avg', 100, 1),
        ('long_posi_avg_price', '多仓持仓均价', 'Long posi avg', 100, 1),
        ('short_posi_avg_price', '空仓持仓均价', 'Short posi avg', 100, 1),
        ('long_margin', '多仓保证金', 'Long margin', 100, 1), ('short_margin', '空仓保证金', 'Short margin', 100, 1),
        ('last_settle_price', '昨结算价', 'Last settle', 90, 1)],
    'DeliveryQt': [
        ('prod_code', '合约代码', 'Contract', 90, 0), ('prod_name', '合约名称', 'Name', 110, 0),
        ('bid_numb', '交收买申报', 'Delivery bids', 100, 1), ('ask_numb', '交收卖申报', 'Delivery asks', 100, 1),
        ('mid_bid_numb', '中立仓买申报', 'Neutral bids', 100, 1), ('mid_ask_numb', '中立仓卖申报', 'Neutral asks', 100, 1)],
    'TradeState': [
        ('Market', '市场', 'Market', 70, 0), ('Inst', '合约代码', 'Contract', 100, 0),
        ('InstState', '交易状态', 'State', 90, 0)],
    'ContractDetails': [
        ('prod_code', '合约代码', 'Contract', 90, 0), ('prod_name', '合约名称', 'Name', 110, 0),
        ('variety_id', '品种类型', 'Variety type', 80, 0), ('tick', '最小变动价位', 'Tick', 90, 1),
        ('upper_limit_value', '涨停板', 'Upper limit', 90, 1), ('lower_limit_value', '跌停板', 'Lower limit', 90, 1),
        ('exch_unit', '交易单位', 'Trading unit', 90, 0), ('measure_unit', '计量单位', 'Measure unit', 80, 1),
        ('market_id', '市场', 'Market', 70, 0)],
}

# The pay-direction query's list.
LIST_FILES['PayDirection'] = [
    ('exch_date', '交易日期', 'Date', 100, 0), ('prod_code', '合约代码', 'Contract', 100, 0),
    ('pay_direction', '支付方向', 'Pay direction', 140, 0)]
# The account panels of the trade main window: positions, storage, funds and the tips list.
LIST_FILES.update({
    'Posi': [
        ('prod_code', '合约代码', 'Contract', 90, 0), ('long_short', '多空', 'Side', 60, 2),
        ('all_posi', '持仓量', 'Position', 70, 1), ('yes_posi', '昨仓', 'Earlier', 60, 1),
        ('tod_posi', '今仓', 'Today', 60, 1), ('useful_posi', '可用', 'Usable', 60, 1),
        ('open_avg', '开仓均价', 'Open avg', 90, 1), ('avg_price', '持仓均价', 'Posi avg', 90, 1),
        ('posi_pl', '浮动盈亏', 'Float P/L', 100, 1), ('gua_money', '占用保证金', 'Margin', 100, 1)],
    'Store': [
        ('prod_code', '品种', 'Variety', 90, 0), ('all_amt', '库存总量', 'Total', 100, 1),
        ('useful_amt', '可用库存', 'Usable', 100, 1), ('exch_freeze', '交易冻结', 'Trade frozen', 100, 1),
        ('s_offset_froz', '充抵冻结', 'Offset frozen', 100, 1)],
    'Fund': [
        ('f_curr_bal', '当前余额', 'Balance', 110, 1), ('f_can_use_bal', '可用资金', 'Usable', 110, 1),
        ('f_exch_froz_bal', '交易冻结', 'Trade frozen', 100, 1), ('r_surplus', '浮动盈亏', 'Float P/L', 100, 1),
        ('f_offset_quota', '充抵额度', 'Offset quota', 100, 1),
        ('f_avaliable_offset_quota', '可用充抵额度', 'Usable offset quota', 110, 1)],
    'QueryTips': [
        ('num', '序号', 'No.', 50, 2), ('title', '标题', 'Title', 120, 0), ('content', '内容', 'Content', 560, 0),
        ('status', '状态', 'Status', 60, 2)],
})


def list_file(columns):
    return column_ini([(i, n, e, w, w + 20, a) for i, n, e, w, a in columns])


def main():
    write('Setting/Style.ini', '[scheme]\nstyle_theme=0\nlangugae=0\n')
    write('Setting/NameConvert.cfg', name_convert())
    write('Setting/frame.cfg', frame_cfg())
    for name, t in THEMES.items():
        for fname, text in theme_files(name, t).items():
            write('Setting/GdiCfg/%s/%s' % (name, fname), text)
        images(name, t)
    write('Setting/FrameCfg/popup_window_info.xml', popup_xml())
    write('Setting/FrameCfg/tab.xml', tab_xml())
    write('Setting/FrameCfg/layout.xml', layout_xml())
    write('Setting/FrameCfg/bank_info.xml', bank_xml())
    write('Setting/QuoteCfg/other_list_field.xml', list_field_xml())
    write('Setting/QuoteCfg/other_list.xml', list_xml())
    write('Setting/config.ini', CONFIG_INI)
    write('Setting/Other.xml', OTHER_XML)
    for name, key in NEWS_CATEGORIES:
        write('Setting/Json/%s/list.json' % name, news_list_json(key))
        write('Setting/Json/%s/content.json' % name, news_content_json(key))
    write('Setting/zixun_template.dat', ZIXUN_TEMPLATE)
    write('Setting/FileClear.ini', FILE_CLEAR_INI)
    write('Setting/bulletin_template.dat', BULLETIN_TEMPLATE)
    write('Update.ini', UPDATE_INI)
    write('Setting/Copyright.txt', COPYRIGHT_TXT)
    write('Setting/List/EntrFlow.ini', list_ini(ENTR_FLOW_COLUMNS))
    write('Setting/List/MatchFlow.ini', list_ini(MATCH_FLOW_COLUMNS))
    write('Setting/List/PreOrder.ini', list_ini(PRE_ORDER_COLUMNS))
    write('Setting/config_user.ini', config_user_ini())
    for name, columns in COLUMN_FILES.items():
        write('Setting/List/%s.ini' % name, column_ini(columns))
    import texts
    for fname, text in texts.language_files().items():
        write('Setting/language/' + fname, text)
    for fname, text in texts.menu_files(MENU_FILES).items():
        write('Setting/Menu/' + fname, text)
    for name, columns in LIST_FILES.items():
        write('Setting/List/' + name + '.ini', list_file(columns))

    gold = rgb(0xF0B400)

    def ico(x, y):
        c = icon_canvas
        return c.px[y][x]
    icon_canvas = Canvas(64, 64)
    icon_canvas.disc(32, 32, 30, gold)
    for i, hgt in enumerate((14, 24, 34)):
        icon_canvas.rect(18 + i * 11, 46 - hgt, 26 + i * 11, 46, rgb(0x15171C))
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
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main())
