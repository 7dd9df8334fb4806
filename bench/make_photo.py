#!/usr/bin/env python3
"""Writes a JPEG photo of about the wanted size for the benchmark.

Re-encodes a photo from Debian's mate-backgrounds, scaled down, choosing the
size and quality whose output comes closest to the target size.

Usage: make_photo.py SOURCE.jpg OUTPUT.jpg TARGET_BYTES
"""
import io
import sys

from PIL import Image


def encode(image, quality):
    out = io.BytesIO()
    image.save(out, "JPEG", quality=quality)
    return out.getvalue()


def main():
    source, output, target = sys.argv[1], sys.argv[2], int(sys.argv[3])
    original = Image.open(source).convert("RGB")
    candidates = []
    for width in (1280, 1600, 1920):
        image = original.copy()
        image.thumbnail((width, width))
        candidates += [encode(image, q) for q in range(50, 96, 5)]
    best = min(candidates, key=lambda data: abs(len(data) - target))
    with open(output, "wb") as out:
        out.write(best)


if __name__ == "__main__":
    main()
