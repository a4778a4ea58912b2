#!/usr/bin/env python3
"""Converts an X window dump (xwd, TrueColor) read from stdin into a PNG file.

Only the standard library is used, so the screenshot script needs nothing
beyond the X tools.  Usage: xwd -root -silent | xwd2png.py OUT.png
"""
import struct
import sys
import zlib


def shift_of(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift, mask


def convert(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    if version != 7:
        raise ValueError("not an X11 window dump (version %d)" % version)
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red, green, blue = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    if bits_per_pixel not in (24, 32):
        raise ValueError("only 24 and 32 bits per pixel are read, not %d" % bits_per_pixel)
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    channels = [shift_of(m) for m in (red, green, blue)]
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        line = data[start + y * bytes_per_line:start + (y + 1) * bytes_per_line]
        for x in range(width):
            pixel = int.from_bytes(line[x * step:(x + 1) * step], order)
            for shift, mask in channels:
                value = (pixel >> shift) & mask
                rows.append(value * 255 // mask if mask else 0)
    return width, height, bytes(rows)


def png(width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: xwd -root -silent | xwd2png.py OUT.png")
    width, height, rows = convert(sys.stdin.buffer.read())
    with open(sys.argv[1], "wb") as out:
        out.write(png(width, height, rows))


if __name__ == "__main__":
    main()
