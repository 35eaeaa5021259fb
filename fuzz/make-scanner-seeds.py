#!/usr/bin/env python3
"""Writes the seed corpora of fuzz_imagescanner and fuzz_videoframe
(fuzz/corpus/<target>/); the input layouts are described at the top of each
target. The symbols are drawn by the zebrant tool of a build:
    fuzz/make-scanner-seeds.py [build/tools/zebrant/zebrant]"""

import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# QImage::Format and QVideoFrameFormat::PixelFormat values of Qt 6.4.
IMAGE_FORMATS = {
    "Invalid": 0, "Mono": 1, "MonoLSB": 2, "Indexed8": 3, "RGB32": 4, "ARGB32": 5, "RGB16": 7,
    "RGB888": 13, "RGBA8888": 17, "A2RGB30": 22, "Alpha8": 23, "Grayscale8": 24, "RGBA64": 26,
    "Grayscale16": 28, "BGR888": 29, "RGBA32FPx4": 34,
}
PIXEL_FORMATS = {
    "Invalid": 0, "ARGB8888": 1, "BGRA8888": 4, "ABGR8888": 7, "RGBA8888": 9, "AYUV": 11,
    "YUV420P": 13, "YV12": 15, "UYVY": 16, "YUYV": 17, "NV12": 18, "IMC3": 22, "Y8": 24,
    "Y16": 25, "P010": 26, "SamplerExternalOES": 28, "Jpeg": 29, "SamplerRect": 30, "YUV420P10": 31,
}
WIDE = 100000  # special side number 18


def side(value):
    """A picture side: the value modulo 640, 100000 through its special number,
    or up to 65535 as it is."""
    if value == WIDE:
        return struct.pack(">BH", 160 + 18, 0)
    if value >= 640:
        return struct.pack(">BH", 240, value)
    return struct.pack(">BH", 0, value)


def encode(tool, kind, text, scale, suffix):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "symbol." + suffix)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([tool, "encode", "--type", kind, "--scale", str(scale), "-o", path, text],
                       check=True, env=env)
        with open(path, "rb") as f:
            return f.read()


def gray_rows(tool, kind, text, scale, margin=0):
    """The symbol as rows of 8-bit gray levels, on `margin` more white pixels."""
    pgm = encode(tool, kind, text, scale, "pgm")
    magic, size, maximum, rest = pgm.split(b"\n", 3)
    assert magic == b"P5" and maximum == b"255"
    width, height = map(int, size.split())
    rows = [rest[y * width:(y + 1) * width] for y in range(height)]
    white = b"\xff" * (width + 2 * margin)
    return [white] * margin + [b"\xff" * margin + row + b"\xff" * margin for row in rows] + [white] * margin


def pixels(rows, encode_pixel):
    return b"".join(b"".join(encode_pixel(g) for g in row) for row in rows)


def mono(rows, lsb_first=False):
    """One bit per pixel, 1 for light; each row padded to whole bytes."""
    out = bytearray()
    for row in rows:
        for start in range(0, len(row), 8):
            byte = 0
            for bit, g in enumerate(row[start:start + 8]):
                if g > 127:
                    byte |= 1 << bit if lsb_first else 0x80 >> bit
            out.append(byte)
    return bytes(out)


def image_seed(fmt, flags, width, height, data, padding=0, colours=0, sought=0):
    return struct.pack(">BB", IMAGE_FORMATS[fmt], flags) + side(width) + side(height) + \
        struct.pack(">BBH", padding, colours, sought) + data


def tiled_seed(fmt, flags, width, height, row_bytes, tile, sought=0):
    """A picture of the large shapes painted by a tile of rows of row_bytes."""
    tiled, large = 0x20, 0x40
    rows = len(tile) // row_bytes
    return image_seed(fmt, flags | tiled | large, width, height,
                      struct.pack(">BB", row_bytes - 1, rows - 1) + tile, sought=sought)


def frame_seed(fmt, flags, width, height, data, sought=0):
    return struct.pack(">BB", PIXEL_FORMATS[fmt], flags) + side(width) + side(height) + \
        struct.pack(">H", sought) + data


def image_seeds(tool):
    qr = gray_rows(tool, "qr", "ZEBRANT SEED", 2)
    w, h = len(qr[0]), len(qr)
    code128 = gray_rows(tool, "code128", "Zebrant 128", 1)[0]
    gray = b"".join(qr)
    qt_owned, caller, read_only, too_short = 0, 1, 2, 3
    ones, twice, descending = 0x04, 0x08, 0x10
    qr_format, code128_format = 0x2000, 0x0010
    return {
        "grayscale8-qr": image_seed("Grayscale8", twice, w, h, gray),
        "grayscale8-qr-padded-rows": image_seed("Grayscale8", caller | ones, w, h, gray, padding=3),
        "grayscale8-qr-read-only": image_seed("Grayscale8", read_only, w, h, gray, padding=16,
                                              sought=qr_format),
        "rgb32-qr": image_seed("RGB32", caller, w, h, pixels(qr, lambda g: bytes([g, g, g, 255])), padding=5),
        "argb32-qr": image_seed("ARGB32", qt_owned, w, h, pixels(qr, lambda g: bytes([g, g, g, 255]))),
        "rgb888-qr": image_seed("RGB888", caller, w, h, pixels(qr, lambda g: bytes([g, g, g])), padding=1),
        "bgr888-qr": image_seed("BGR888", qt_owned, w, h, pixels(qr, lambda g: bytes([g, g, g]))),
        "rgba8888-qr": image_seed("RGBA8888", caller, w, h, pixels(qr, lambda g: bytes([g, g, g, 255]))),
        "grayscale16-qr": image_seed("Grayscale16", caller, w, h, pixels(qr, lambda g: bytes([g, g])), padding=1),
        "rgba64-qr": image_seed("RGBA64", qt_owned, w, h, pixels(qr, lambda g: bytes([g, g] * 3 + [255, 255]))),
        "rgba32fpx4-qr": image_seed("RGBA32FPx4", caller, w, h,
                                    pixels(qr, lambda g: struct.pack("<4f", g / 255, g / 255, g / 255, 1.0))),
        "rgb16-qr": image_seed("RGB16", qt_owned, w, h, pixels(qr, lambda g: b"\xff\xff" if g > 127 else b"\0\0")),
        "a2rgb30-qr": image_seed("A2RGB30", caller, w, h,
                                 pixels(qr, lambda g: b"\xff\xff\xff\xff" if g > 127 else b"\0\0\0\xc0")),
        "indexed8-qr": image_seed("Indexed8", caller, w, h, gray, padding=2, colours=255),
        "indexed8-qr-no-colour-table": image_seed("Indexed8", qt_owned, w, h, gray),
        "indexed8-qr-short-colour-table": image_seed("Indexed8", qt_owned | descending, w, h, gray, colours=7),
        "mono-qr": image_seed("Mono", caller, w, h, mono(qr), padding=1, colours=2),
        "monolsb-qr": image_seed("MonoLSB", qt_owned, w, h, mono(qr, lsb_first=True), colours=2),
        "alpha8-qr": image_seed("Alpha8", qt_owned, w, h, gray),
        "code128-one-row": image_seed("Grayscale8", caller, len(code128), 1, code128, sought=code128_format),
        "code128-rows": image_seed("Grayscale8", qt_owned | twice, len(code128), 80, code128),
        "code128-100000x1": image_seed("Grayscale8", caller, WIDE, 1, code128),
        "rgb32-1x100000": image_seed("RGB32", caller, 1, WIDE, b"\0\0\0\xff\xff\xff\xff\xff", padding=3),
        "rgb32-1x1": image_seed("RGB32", caller, 1, 1, b"\0\0\0\xff"),
        "rgb32-0x50": image_seed("RGB32", qt_owned, 0, 50, b"\0"),
        "rgb32-rows-too-short": image_seed("RGB32", too_short, w, h, gray),
        "invalid-format": image_seed("Invalid", caller, w, h, gray),
        # Shapes that kept zxing-cpp 1.4's Data Matrix detector busy for minutes
        # (each takes about 30 s in the instrumented build).
        "grayscale8-65535x256-rows": tiled_seed("Grayscale8", qt_owned, 65535, 256, 1, b"\0\xff"),
        "grayscale8-256x65535-columns": tiled_seed("Grayscale8", caller, 256, 65535, 2, b"\0\xff"),
        "grayscale8-4096x4096-chequered": tiled_seed("Grayscale8", qt_owned, 4096, 4096, 2, b"\0\xff\xff\0"),
        "grayscale8-100000x167-rows": tiled_seed("Grayscale8", qt_owned, WIDE, 167, 1, b"\0\xff"),
    }


def y_plane(rows, bytes_per_pixel, pixel):
    return pixels(rows, pixel) if bytes_per_pixel else b"".join(rows)


def frame_seeds(tool):
    # 64 pixels: rows of every layout are a multiple of Qt's 16-byte
    # alignment, so the repeated bytes line up with the rows.
    qr = gray_rows(tool, "qr", "ZEBRANT FRAME", 2, margin=3)
    w, h = len(qr[0]), len(qr)
    assert w == 64 and h == 64
    code128 = gray_rows(tool, "code128", "Zebrant 128", 1)[0]
    gray = b"".join(qr)
    bottom_up, copy, convert, held_write, held_read, twice, shared = (1 << i for i in range(7))
    jpeg = encode(tool, "qr", "ZEBRANT JPEG", 2, "jpg")
    little16 = lambda g: bytes([0x5a, g])  # noise in the low byte
    ten_bit = lambda g: struct.pack("<H", g << 2 | 1)
    return {
        "argb8888-qr": frame_seed("ARGB8888", twice, w, h, pixels(qr, lambda g: bytes([255, g, g, g]))),
        "bgra8888-qr-held-for-reading": frame_seed("BGRA8888", held_read, w, h,
                                                   pixels(qr, lambda g: bytes([g, g, g, 255]))),
        "abgr8888-qr": frame_seed("ABGR8888", bottom_up, w, h, pixels(qr, lambda g: bytes([255, g, g, g]))),
        "rgba8888-qr-copied": frame_seed("RGBA8888", copy, w, h, pixels(qr, lambda g: bytes([g, g, g, 255]))),
        "ayuv-qr": frame_seed("AYUV", 0, w, h, pixels(qr, lambda g: bytes([255, g, 128, 128]))),
        "yuv420p-qr": frame_seed("YUV420P", twice, w, h, gray),
        "yv12-qr-copied-shared-buffer": frame_seed("YV12", copy | shared, w, h, gray),
        "nv12-qr-bottom-up": frame_seed("NV12", bottom_up | twice, w, h, gray, sought=0x2000),
        "imc3-qr": frame_seed("IMC3", 0, w, h, gray),
        "uyvy-qr": frame_seed("UYVY", 0, w, h, pixels(qr, lambda g: bytes([128, g]))),
        "yuyv-qr-copied": frame_seed("YUYV", copy, w, h, pixels(qr, lambda g: bytes([g, 128]))),
        "y8-qr-held-for-writing": frame_seed("Y8", held_write, w, h, gray),
        "y8-qr-converted": frame_seed("Y8", convert, w, h, gray),
        "y16-qr": frame_seed("Y16", 0, w, h, pixels(qr, little16)),
        "p010-qr-copied": frame_seed("P010", copy | twice, w, h, pixels(qr, lambda g: bytes([0x40, g]))),
        "yuv420p10-qr": frame_seed("YUV420P10", twice, w, h, pixels(qr, ten_bit)),
        "yuv420p10-qr-copied": frame_seed("YUV420P10", copy, w, h, pixels(qr, ten_bit)),
        "jpeg-qr": frame_seed("Jpeg", twice, w, h, jpeg),
        "jpeg-qr-copied": frame_seed("Jpeg", copy, w, h, jpeg),
        "jpeg-cut-in-half": frame_seed("Jpeg", 0, w, h, jpeg[:len(jpeg) // 2]),
        "y8-code128-100000x1": frame_seed("Y8", 0, WIDE, 1, code128, sought=0x0010),
        "nv12-1x1": frame_seed("NV12", copy, 1, 1, b"\0"),
        "bgra8888-0x64": frame_seed("BGRA8888", 0, 0, h, b"\0"),
        "sampler-rect": frame_seed("SamplerRect", copy, w, h, gray),
        "sampler-external-oes": frame_seed("SamplerExternalOES", 0, w, h, gray),
        "invalid-format": frame_seed("Invalid", 0, w, h, gray),
    }


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, blob in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(blob)


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "tools", "zebrant", "zebrant")
    write("fuzz_imagescanner", image_seeds(tool))
    write("fuzz_videoframe", frame_seeds(tool))


if __name__ == "__main__":
    main()
