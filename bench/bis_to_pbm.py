#!/usr/bin/env python3
"""Converts a selection file (*.bis) to a binary PBM (P4) with the strokes black.

Selection file: int32 height, int32 width (little-endian), then the pixel bits
row-major, least significant bit first; a set bit is background. PBM rows are
padded to whole bytes, most significant bit first, 1 = black.
"""
import struct
import sys

REVERSED = bytes(int(f"{b:08b}"[::-1], 2) for b in range(256))


def convert(src, dst):
    with open(src, "rb") as f:
        data = f.read()
    height, width = struct.unpack_from("<ii", data, 0)
    bits = memoryview(data)[8:]
    row_bytes = (width + 7) // 8
    mask = (1 << width) - 1
    out = [b"P4\n%d %d\n" % (width, height)]
    for y in range(height):
        start = y * width
        first, last = start >> 3, (start + width + 7) >> 3
        row = (int.from_bytes(bits[first:last + 1], "little") >> (start & 7)) & mask
        ink = row ^ mask  # a clear bit is stroke, which is black in PBM
        out.append(ink.to_bytes(row_bytes, "little").translate(REVERSED))
    with open(dst, "wb") as f:
        f.write(b"".join(out))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: bis_to_pbm.py IN.bis OUT.pbm")
    convert(sys.argv[1], sys.argv[2])
