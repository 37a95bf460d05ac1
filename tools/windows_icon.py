#!/usr/bin/env python3
"""Draws the Windows programs' icon, app/windows/zepra.ico: a coil of copper
wire wound on a grey form, with its two leads, at 16, 32, 48 and 256 pixels
in 32-bit colour with alpha (the small ones as bitmaps, 256 as PNG, as
Windows Vista and later read it). The drawing is one shape scaled to each
size and sampled 4 x 4 times per pixel, so that every size is sharp; the
smaller sizes wind fewer, wider turns.

Python 3's standard library only. Run it from the repository's top after
changing the drawing, and commit the icon:  python3 tools/windows_icon.py
"""
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)
TURNS = {16: 4, 32: 6, 48: 7, 256: 11}
SAMPLES = 4

ROD_LIGHT, ROD, ROD_DARK = (0xD0, 0xD0, 0xD0), (0xA0, 0xA0, 0xA0), (0x70, 0x70, 0x70)
COPPER_LIGHT, COPPER, COPPER_DARK = (0xF0, 0xB0, 0x70), (0xC8, 0x75, 0x33), (0x8A, 0x4A, 0x1E)
GAP = (0x5A, 0x2E, 0x10)


def colour_at(x, y, turns):
    """The colour (r, g, b) at the point x, y of the unit square (from the
    top left), or None where the icon is transparent."""
    colour = None
    # The form: a rod through the coil, lit from above.
    if 0.44 <= y <= 0.56 and 0.03 <= x <= 0.97:
        colour = ROD_LIGHT if y < 0.47 else ROD_DARK if y > 0.53 else ROD
    # The winding: a cylinder of turns, a dark gap between them, lighter at
    # its top, darker at its bottom.
    if 0.22 <= x <= 0.78 and 0.19 <= y <= 0.81:
        phase = (x - 0.22) / 0.56 * turns % 1.0
        if phase > 0.72:
            colour = GAP
        elif y < 0.30:
            colour = COPPER_LIGHT
        elif y > 0.70:
            colour = COPPER_DARK
        else:
            colour = COPPER
    # The two leads, from the winding's ends down.
    for lead in (0.22, 0.78 - 0.56 / turns * 0.72):
        if lead <= x <= lead + 0.56 / turns * 0.72 and 0.81 < y <= 0.97:
            colour = COPPER
    return colour


def image(size):
    """Rows of (r, g, b, a) pixels from the top."""
    turns = TURNS[size]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size,
                                  (py + (sy + 0.5) / SAMPLES) / size, turns)
                    if c is not None:
                        r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((r // covered, g // covered, b // covered,
                            round(255 * covered / SAMPLES ** 2)))
        rows.append(row)
    return rows


def bitmap(rows):
    """An icon image as a bitmap: BITMAPINFOHEADER (the height counts the
    colour and the mask), the BGRA rows from the bottom, then the mask, one
    bit a pixel (1: transparent), each row padded to 32 bits."""
    size = len(rows)
    colours = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(colours) + len(mask), 0, 0, 0, 0)
    return header + colours + bytes(mask)


def png(rows):
    """An icon image as PNG: 8-bit RGBA, no filter, zlib at its best."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    size = len(rows)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon():
    """The .ico file: ICONDIR, one ICONDIRENTRY per size (width and height
    0 for 256), then the images."""
    images = [png(image(s)) if s == 256 else bitmap(image(s)) for s in SIZES]
    offset = 6 + 16 * len(SIZES)
    out = struct.pack("<HHH", 0, 1, len(SIZES))
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "app/windows/zepra.ico"
    with open(target, "wb") as f:
        f.write(icon())
