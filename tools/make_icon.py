#!/usr/bin/env python3
"""Draws the kelvora application icon: a white "K" on a solid blue square.

Writes, into the folder given as the only argument:
  icon.ico          three images (16, 32, 64 px), each an 8-bit palette DIB with a 1-bit mask
  icon_<n>.dib      the image data of each size, as a Windows RT_ICON resource holds it
  icon_group.bin    the RT_GROUP_ICON directory naming the icons 2, 3 and 4
With "--hicolor FOLDER" it writes instead the PNG images of the Linux icon theme,
FOLDER/<n>x<n>/apps/kelvora.png at the theme's standard sizes (the .deb installs them).
Run it again after changing the artwork; the outputs are kept in the repository.
"""
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 32, 64)
BLUE = (0x1F, 0x5F, 0xBF)   # RGB
WHITE = (0xFF, 0xFF, 0xFF)
FIRST_ICON_ID = 2


def letter_k(size):
    """Coverage grid (0..1) of a white K with antialiasing by 4x4 supersampling."""
    margin = size * 0.22
    stem_w = size * 0.16
    arm_w = size * 0.17
    top, bottom = margin, size - margin
    left = size * 0.27
    right = size - size * 0.25
    joint_x = left + stem_w
    mid_y = size / 2

    def inside(x, y):
        if y < top or y > bottom:
            return False
        if left <= x <= left + stem_w:
            return True
        # two arms: segments from the joint to the upper and lower right corners
        for (x1, y1) in ((right, top), (right, bottom)):
            x0, y0 = joint_x - stem_w * 0.2, mid_y
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy
            t = ((x - x0) * dx + (y - y0) * dy) / length2
            if 0 <= t <= 1:
                px, py = x0 + t * dx, y0 + t * dy
                if (x - px) ** 2 + (y - py) ** 2 <= (arm_w / 2) ** 2:
                    return True
        return False

    grid = []
    n = 4
    for row in range(size):
        line = []
        for col in range(size):
            hits = sum(inside(col + (i + 0.5) / n, row + (j + 0.5) / n)
                       for i in range(n) for j in range(n))
            line.append(hits / (n * n))
        grid.append(line)
    return grid


def palette():
    """256 entries: a ramp of 64 shades from blue to white, the rest black."""
    entries = []
    for i in range(64):
        t = i / 63
        entries.append(tuple(round(b + (w - b) * t) for b, w in zip(BLUE, WHITE)))
    entries += [(0, 0, 0)] * (256 - len(entries))
    return entries


def dib(size):
    """BITMAPINFOHEADER, palette, 8-bit pixels (bottom-up) and the 1-bit AND mask."""
    grid = letter_k(size)
    pal = palette()
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in pal)
    row_len = (size + 3) & ~3
    pixels = bytearray()
    for row in reversed(range(size)):
        line = bytes(round(grid[row][col] * 63) for col in range(size))
        pixels += line + bytes(row_len - size)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # every pixel opaque
    return header + colours + bytes(pixels) + mask


HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def png(size):
    """An 8-bit RGB PNG of the icon, without time stamps or other varying chunks."""
    grid = letter_k(size)
    raw = bytearray()
    for row in range(size):
        raw.append(0)  # filter type: none
        for col in range(size):
            t = grid[row][col]
            raw += bytes(round(b + (w - b) * t) for b, w in zip(BLUE, WHITE))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def write_hicolor(out):
    for size in HICOLOR_SIZES:
        folder = out / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "kelvora.png").write_bytes(png(size))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--hicolor":
        write_hicolor(Path(sys.argv[2]))
        return
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    images = [dib(s) for s in SIZES]
    count = len(images)
    ico = bytearray(struct.pack("<HHH", 0, 1, count))
    group = bytearray(struct.pack("<HHH", 0, 1, count))
    offset = 6 + 16 * count
    for i, (size, data) in enumerate(zip(SIZES, images)):
        w = size if size < 256 else 0
        ico += struct.pack("<BBBBHHII", w, w, 0, 0, 1, 8, len(data), offset)
        group += struct.pack("<BBBBHHIH", w, w, 0, 0, 1, 8, len(data), FIRST_ICON_ID + i)
        offset += len(data)
        (out / f"icon_{size}.dib").write_bytes(data)
    for data in images:
        ico += data
    (out / "icon.ico").write_bytes(bytes(ico))
    (out / "icon_group.bin").write_bytes(bytes(group))


if __name__ == "__main__":
    main()
