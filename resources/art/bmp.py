#!/usr/bin/python3
"""Turns a rendered RGBA PNG into the 24-bit bitmap a Windows resource needs:
BITMAPINFOHEADER (40 bytes), 24 bits per pixel, no compression, bottom-up rows.

Partly covered pixels are blended over a matte colour (the dark body the shape sits
on), so edges never blend into the key colour. Pixels no shape covers at all become
the key colour, and only they: an opaque pixel that comes out equal to the key is
moved one step away from it, so the key marks exactly what the shape leaves out.

    bmp.py in.png out.bmp --matte 0a0b0d [--key ff0000]
"""

import argparse
import struct
import sys
import zlib


def read_png(path):
    """Width, height and RGBA bytes of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    pos = 8
    chunks = []
    width = height = 0
    channels = 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace != 0:
                raise ValueError("%s: expected 8-bit RGB or RGBA without interlacing" % path)
            channels = 4 if colour_type == 6 else 3
        elif kind == b"IDAT":
            chunks.append(body)
        elif kind == b"IEND":
            break
    raw = zlib.decompress(b"".join(chunks))
    n = channels
    stride = width * n
    out = bytearray(height * stride)
    prev = bytearray(stride)
    p = 0
    for y in range(height):
        kind = raw[p]
        row = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        if kind == 1:
            for i in range(n, stride):
                row[i] = (row[i] + row[i - n]) & 255
        elif kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, prev))
        elif kind == 3:
            for i in range(stride):
                left = row[i - n] if i >= n else 0
                row[i] = (row[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - n] if i >= n else 0
                b = prev[i]
                c = prev[i - n] if i >= n else 0
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + predictor) & 255
        elif kind != 0:
            raise ValueError("%s: unknown row filter %d" % (path, kind))
        out[y * stride:(y + 1) * stride] = row
        prev = row
    if n == 3:
        rgba = bytearray(b"\xff" * (width * height * 4))
        rgba[0::4] = out[0::3]
        rgba[1::4] = out[1::3]
        rgba[2::4] = out[2::3]
        out = rgba
    return width, height, out


def flatten(width, height, rgba, matte, key=None):
    """RGB rows (top-down) of the picture blended over `matte`; with a key colour,
    uncovered pixels take the key and no covered pixel keeps it."""
    rgb = bytearray(width * height * 3)
    mr, mg, mb = matte
    for i in range(width * height):
        r, g, b, a = rgba[4 * i:4 * i + 4]
        if a == 0 and key is not None:
            pixel = key
        else:
            if a != 255:
                r = (r * a + mr * (255 - a) + 127) // 255
                g = (g * a + mg * (255 - a) + 127) // 255
                b = (b * a + mb * (255 - a) + 127) // 255
            pixel = (r, g, b)
            if key is not None and pixel == key:
                pixel = nudge(pixel)
        rgb[3 * i:3 * i + 3] = bytes(pixel)
    return rgb


def nudge(pixel):
    """The nearest colour that differs from `pixel` in one channel by one step."""
    r, g, b = pixel
    return (r - 1, g, b) if r > 0 else (r + 1, g, b)


def write_bmp(path, width, height, rgb):
    row_bytes = width * 3
    padding = (4 - row_bytes % 4) % 4
    image_size = (row_bytes + padding) * height
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + image_size, 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_size, 2835, 2835, 0, 0)
    rows = []
    for y in range(height - 1, -1, -1):
        line = rgb[y * row_bytes:(y + 1) * row_bytes]
        bgr = bytearray(row_bytes)
        bgr[0::3] = line[2::3]
        bgr[1::3] = line[1::3]
        bgr[2::3] = line[0::3]
        rows.append(bytes(bgr) + b"\0" * padding)
    with open(path, "wb") as f:
        f.write(header + info + b"".join(rows))


def write_png(path, width, height, rgba):
    """An 8-bit RGBA PNG (used for previews)."""
    stride = width * 4
    raw = b"".join(b"\0" + bytes(rgba[y * stride:(y + 1) * stride]) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def read_bmp(path):
    """Width, height and top-down RGB bytes of a 24-bit uncompressed bitmap."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack("<I", data[10:14])[0]
    header_size, width, height, _, bits, compression = struct.unpack("<IiiHHI", data[14:34])
    if header_size != 40 or bits != 24 or compression != 0:
        raise ValueError("%s: not a 24-bit uncompressed bitmap" % path)
    row_bytes = width * 3
    stride = (row_bytes + 3) & ~3
    rgb = bytearray(width * abs(height) * 3)
    for y in range(abs(height)):
        src = offset + (abs(height) - 1 - y if height > 0 else y) * stride
        line = data[src:src + row_bytes]
        dst = y * row_bytes
        rgb[dst:dst + row_bytes:3] = line[2::3]
        rgb[dst + 1:dst + row_bytes:3] = line[1::3]
        rgb[dst + 2:dst + row_bytes:3] = line[0::3]
    return width, abs(height), rgb


def parse_colour(text):
    text = text.lstrip("#")
    if len(text) != 6:
        raise argparse.ArgumentTypeError("colour as six hex digits: %s" % text)
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def convert(png_path, bmp_path, matte, key=None):
    width, height, rgba = read_png(png_path)
    write_bmp(bmp_path, width, height, flatten(width, height, rgba, matte, key))
    return width, height


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("png")
    parser.add_argument("bmp")
    parser.add_argument("--matte", type=parse_colour, required=True)
    parser.add_argument("--key", type=parse_colour)
    args = parser.parse_args(argv)
    convert(args.png, args.bmp, args.matte, args.key)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
