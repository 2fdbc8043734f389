#!/usr/bin/env python3
"""Joins PNG pictures of the same height left to right into one PNG.

Usage: png-side-by-side.py OUT.png IN.png [IN.png ...]

Reads the 8-bit, non-interlaced RGB and RGBA pictures the renderer's plot writes, using only the
standard library, so that drawing the README's pictures needs nothing beyond what builds the
project.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
BYTES_PER_PIXEL = {2: 3, 6: 4}


def chunks(data):
    if not data.startswith(SIGNATURE):
        raise ValueError("not a PNG file")
    pos = len(SIGNATURE)
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(left, up, up_left):
    estimate = left + up - up_left
    to_left, to_up, to_up_left = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    if to_left <= to_up and to_left <= to_up_left:
        return left
    return up if to_up <= to_up_left else up_left


def unfilter_row(kind, row, previous, bpp):
    out = bytearray(row)
    for i in range(len(out)):
        left = out[i - bpp] if i >= bpp else 0
        up = previous[i]
        if kind == 1:
            out[i] = (out[i] + left) & 0xFF
        elif kind == 2:
            out[i] = (out[i] + up) & 0xFF
        elif kind == 3:
            out[i] = (out[i] + ((left + up) >> 1)) & 0xFF
        elif kind == 4:
            up_left = previous[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + paeth(left, up, up_left)) & 0xFF
    return out


def read_rgba(path):
    with open(path, "rb") as file:
        data = file.read()
    header, compressed = None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in BYTES_PER_PIXEL or interlace != 0:
        raise ValueError(f"{path}: only 8-bit, non-interlaced RGB or RGBA pictures are read")
    bpp = BYTES_PER_PIXEL[colour]
    raw = zlib.decompress(compressed)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = raw[start + 1:start + 1 + stride]
        previous = bytes(row) if kind == 0 else unfilter_row(kind, row, previous, bpp)
        rows.append(previous if bpp == 4 else add_opaque_alpha(previous))
    return width, height, rows


def add_opaque_alpha(rgb):
    out = bytearray(len(rgb) // 3 * 4)
    out[0::4], out[1::4], out[2::4] = rgb[0::3], rgb[1::3], rgb[2::3]
    out[3::4] = b"\xff" * (len(rgb) // 3)
    return out


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_rgba(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as file:
        file.write(SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                   + chunk(b"IEND", b""))


def main(out_path, in_paths):
    pictures = [read_rgba(path) for path in in_paths]
    heights = {height for _, height, _ in pictures}
    if len(heights) != 1:
        raise ValueError("the pictures differ in height")
    height = heights.pop()
    rows = [b"".join(rows[y] for _, _, rows in pictures) for y in range(height)]
    write_rgba(out_path, sum(width for width, _, _ in pictures), height, rows)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: png-side-by-side.py OUT.png IN.png [IN.png ...]")
    main(sys.argv[1], sys.argv[2:])
