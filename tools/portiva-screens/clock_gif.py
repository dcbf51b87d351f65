#!/usr/bin/env python3
"""Writes UHR.gif, the wait window's animation: a clock face whose hand turns in 12 frames.

Usage: clock_gif.py OUTPUT.gif

Plain Python without libraries: the frames are written as GIF89a with an uncompressed LZW
stream (a clear code before every 126 pixels keeps the codes 8 bits wide), looping forever.
"""
import math
import struct
import sys

SIZE = 64
PALETTE = [(255, 255, 255), (0, 0, 0), (0, 0, 255), (200, 200, 200)]


def frame(step):
    pixels = bytearray(SIZE * SIZE)
    c = (SIZE - 1) / 2
    angle = 2 * math.pi * step / 12 - math.pi / 2
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - c, y - c)
            if 27 <= d <= 30:
                pixels[y * SIZE + x] = 1
            elif d < 27:
                pixels[y * SIZE + x] = 3 if d < 3 else 0
    for r in range(0, 24):
        x = round(c + r * math.cos(angle))
        y = round(c + r * math.sin(angle))
        for dx in (0, 1):
            for dy in (0, 1):
                pixels[min(y + dy, SIZE - 1) * SIZE + min(x + dx, SIZE - 1)] = 2
    for h in range(12):
        a = 2 * math.pi * h / 12
        for r in (24, 25):
            pixels[round(c + r * math.sin(a)) * SIZE + round(c + r * math.cos(a))] = 1
    return pixels


def lzw(pixels, min_code=7):
    clear, end = 1 << min_code, (1 << min_code) + 1
    width = min_code + 1
    codes = []
    for i in range(0, len(pixels), 126):
        codes.append(clear)
        codes.extend(pixels[i:i + 126])
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for code in codes:
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray([min_code])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return blocks + b"\x00"


def main(path):
    palette = b"".join(bytes(c) for c in PALETTE) + b"\x00" * 3 * (128 - len(PALETTE))
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", SIZE, SIZE, 0xF6, 0, 0) + palette)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop forever
    for step in range(12):
        data += b"\x21\xF9\x04\x00" + struct.pack("<H", 10) + b"\x00\x00"  # 100 ms
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        data += lzw(frame(step))
    data += b"\x3B"
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        sys.exit(0 if len(sys.argv) == 2 else 2)
    main(sys.argv[1])
