#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_barcode (fuzz/corpus/fuzz_barcode/); the
input layout is described at the top of fuzz_barcode.cpp."""

import os
import struct

BYTE_FORM, UTF16, SET_FG, SET_BG, INVALID_FG, TWICE, CHANGE, MOVE = (1 << i for i in range(8))

CONTENTS = [
    ("qrcode", "HELLO WORLD 2026"),
    ("datamatrix", "Zebrant Data Matrix"),
    ("aztec", "Aztec Code 2D!"),
    ("code39", "CODE-39 ABC"),
    ("code93", "Code 93 full ascii"),
    ("code128", "Code128 0123456789"),
    ("pdf417", "PDF417 text"),
    ("ean13", "590123412345"),
]


def relative(multiple, delta=0):
    """A coordinate: multiple x module count + delta (-1, 0, 1)."""
    return struct.pack(">BH", 100, multiple + 16 * (delta + 1))


def absolute(value):
    return struct.pack(">BH", 0, value)


def special(index):
    return struct.pack(">BH", 200 + index, 0)


def seed(kind, flags, content, sizes, ratios=b"\x00\x20\x00\x40", fg=0xFF000000, bg=0xFFFFFFFF):
    head = struct.pack(">BBII", kind, flags, fg, bg) + b"".join(sizes) + ratios
    assert len(head) == 32
    return head + content


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_barcode")
    os.makedirs(out, exist_ok=True)
    scaled = [relative(1), relative(1), relative(3), relative(4), relative(2, 1), relative(15)]
    specials = [special(7), special(9), special(6), special(0), special(3), special(12)]
    for kind, (name, text) in enumerate(CONTENTS):
        data = text.encode()
        seeds = {
            "text": seed(kind, TWICE, data, scaled),
            "bytes-colours": seed(kind, BYTE_FORM | SET_FG | SET_BG | MOVE, data, scaled,
                                  fg=0xFF203040, bg=0xFFF0E0D0),
            "extremes": seed(kind, CHANGE, data, specials, ratios=b"\x85\x00\x8b\x00"),
            "translucent-utf16": seed(kind, UTF16 | SET_FG | SET_BG, text.encode("utf-16-le"),
                                      [absolute(300), absolute(40), relative(2), relative(1, -1),
                                       special(4), special(5)], fg=0x80FF0000, bg=0x00000000),
        }
        for suffix, blob in seeds.items():
            with open(os.path.join(out, f"{name}-{suffix}"), "wb") as f:
                f.write(blob)
    # A type byte outside 0 to 7 (-120 as a signed byte) is refused, then 0x88 % 8 = 0 is used.
    with open(os.path.join(out, "invalid-type"), "wb") as f:
        f.write(seed(0x88, INVALID_FG, b"invalid type", scaled))


if __name__ == "__main__":
    main()
