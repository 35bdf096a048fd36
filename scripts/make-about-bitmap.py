#!/usr/bin/env python3
"""Draws resources/CORVANE_BITMAP.bmp, the picture of the About dialog: a drive with its
directory tree, the folders in gold on a deep blue tile, one of them tagged. Writes an
uncompressed 8-bit device-independent bitmap with its own colour table.

    scripts/make-about-bitmap.py [OUTPUT]
"""
import struct
import sys

WIDTH, HEIGHT = 96, 96

# The colour table: a blue ramp for the tile, then the drawing colours.
RAMP = 24
palette = []
for i in range(RAMP):
    t = i / (RAMP - 1)
    palette.append((int(0x2A + (0x0C - 0x2A) * t), int(0x4C + (0x1A - 0x4C) * t),
                    int(0x86 + (0x38 - 0x86) * t)))
BACKGROUND = len(palette); palette.append((0xC0, 0xC0, 0xC0))
GOLD = len(palette); palette.append((0xF2, 0xC9, 0x4C))
GOLD_DARK = len(palette); palette.append((0xB8, 0x86, 0x0B))
WHITE = len(palette); palette.append((0xFF, 0xFF, 0xFF))
GREY = len(palette); palette.append((0x9A, 0xA8, 0xC0))
SHADOW = len(palette); palette.append((0x06, 0x0E, 0x20))

pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]


def fill(x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(HEIGHT, y1)):
        for x in range(max(0, x0), min(WIDTH, x1)):
            pixels[y][x] = colour


def tile():
    radius = 10
    for y in range(2, HEIGHT - 2):
        for x in range(2, WIDTH - 2):
            cx = min(max(x, 2 + radius), WIDTH - 3 - radius)
            cy = min(max(y, 2 + radius), HEIGHT - 3 - radius)
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                pixels[y][x] = (y - 2) * (RAMP - 1) // (HEIGHT - 5)


def folder(x, y, tagged=False):
    fill(x + 2, y + 2, x + 24, y + 16, SHADOW)        # its shadow
    fill(x, y, x + 9, y + 3, GOLD_DARK)               # the tab
    fill(x, y + 3, x + 22, y + 14, GOLD)              # the body
    fill(x, y + 12, x + 22, y + 14, GOLD_DARK)        # its lower edge
    if tagged:                                        # the tag diamond before the name
        cx, cy = x + 29, y + 8
        for dy in range(-4, 5):
            half = 4 - abs(dy)
            fill(cx - half, cy + dy, cx + half + 1, cy + dy + 1, WHITE)


def drive(x, y):
    fill(x + 2, y + 2, x + 30, y + 14, SHADOW)
    fill(x, y, x + 28, y + 12, GREY)
    fill(x, y + 9, x + 28, y + 12, WHITE)
    fill(x + 22, y + 4, x + 25, y + 6, GOLD)          # the drive's light


tile()
drive(12, 10)
trunk_x = 20
fill(trunk_x, 22, trunk_x + 2, 78, WHITE)             # the tree's trunk
for row, tagged in ((28, False), (48, True), (68, False)):
    fill(trunk_x, row + 7, trunk_x + 12, row + 9, WHITE)
    folder(trunk_x + 12, row, tagged)

row_bytes = (WIDTH + 3) & ~3
image = bytearray()
for y in range(HEIGHT - 1, -1, -1):                   # bottom-up rows
    image += bytes(pixels[y]) + bytes(row_bytes - WIDTH)
table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
offset = 14 + 40 + len(table)
header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(image), 2835, 2835,
                   len(palette), len(palette))
output = sys.argv[1] if len(sys.argv) > 1 else "resources/CORVANE_BITMAP.bmp"
with open(output, "wb") as out:
    out.write(header + info + table + image)
