#!/usr/bin/env python3
"""Writes the control library's splitter cursors (32 x 32, 32-bit, hot spot in the middle):
split_lr.cur, a vertical bar with arrows left and right (resource 30980), and
split_ud.cur, a horizontal bar with arrows up and down (resource 30981)."""
import os
import struct
import sys

SIZE = 32
BLACK, WHITE, CLEAR = (0, 0, 0, 255), (255, 255, 255, 255), (0, 0, 0, 0)


def left_right(x, y):
    """Bar at x 15..16, arrows from the bar to x 3 and x 28 at y 16, outlined in white."""
    def inside(x, y):
        if 15 <= x <= 16 and 8 <= y <= 23:
            return True
        d = abs(y - 15.5)
        if 9 <= x <= 22 and d <= 1:                # the shafts
            return True
        if 3 <= x <= 8 and d <= (x - 3) + 0.5:     # left head
            return True
        if 23 <= x <= 28 and d <= (28 - x) + 0.5:  # right head
            return True
        return False
    if inside(x, y):
        return BLACK
    if any(inside(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
        return WHITE
    return CLEAR


def up_down(x, y):
    return left_right(y, x)


def cursor(pixel, hot):
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        for x in range(SIZE):
            r, g, b, a = pixel(x, y)
            rows.append(struct.pack('<BBBB', b, g, r, a))
    xor = b''.join(rows)
    mask_row = (SIZE + 31) // 32 * 4
    mask = bytearray()
    for y in range(SIZE - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(SIZE):
            if pixel(x, y)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + bytes(mask)
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    return directory + entry + image


def main():
    out = os.path.dirname(os.path.abspath(__file__))
    for name, pixel in (('split_lr.cur', left_right), ('split_ud.cur', up_down)):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(cursor(pixel, (16, 16)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
