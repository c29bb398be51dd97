#!/usr/bin/env python3
"""Converts a true-colour X window dump (xwd -id WINDOW) to a PNG, so a window
of any program on the virtual display (vantrel under Wine too) joins the
screenshot set without an image tool.

    xwd_to_png.py DUMP.xwd OUT.png
"""
import struct
import sys
import zlib


def read_xwd(data):
    header = struct.unpack(">25I", data[:100])
    (header_size, version, pixmap_format, _depth, width, height, _xoffset, byte_order, _unit, _bit_order,
     _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask, _bits_per_rgb,
     _entries, ncolors) = header[:20]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("only true-colour ZPixmap dumps of 24 or 32 bits per pixel are read")
    pixels = data[header_size + 12 * ncolors:]
    if len(pixels) < bytes_per_line * height:
        raise ValueError("the dump is shorter than its header says")
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return ((value & mask) >> shift) * 255 // (mask >> shift)

    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
        row = bytearray([0])  # PNG filter: none
        for x in range(0, width * step, step):
            value = int.from_bytes(line[x:x + step], order)
            row += bytes((channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask)))
        rows.append(bytes(row))
    return width, height, b"".join(rows)


def write_png(path, width, height, raw):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: xwd_to_png.py DUMP.xwd OUT.png\n")
        return 2
    with open(sys.argv[1], "rb") as dump:
        width, height, raw = read_xwd(dump.read())
    write_png(sys.argv[2], width, height, raw)
    return 0


if __name__ == "__main__":
    sys.exit(main())
