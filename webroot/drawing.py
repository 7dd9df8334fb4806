"""Shared drawing helpers for the web root's pictures.

Shapes are drawn SCALE times larger and scaled down, so edges stay smooth.
GIFs are flattened onto a light matte for their one-bit transparency; PNGs
keep their alpha channel.
"""

import os

from PIL import Image, ImageDraw

SCALE = 4
MATTE = (244, 246, 248)
INK = (74, 85, 96)
BLUE = (47, 111, 183)
FRAME = (120, 128, 136)
WHITE = (255, 255, 255)


def rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def canvas(w, h):
    image = Image.new("RGBA", (w * SCALE, h * SCALE), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def box(*coords):
    return [round(c * SCALE) for c in coords]


def points(*pairs):
    return [tuple(box(x, y)) for x, y in pairs]


def shrink(image, size):
    return image.resize(size, Image.LANCZOS) if image.size != size else image


def save_gif(image, size, path):
    small = shrink(image, size)
    flat = Image.new("RGB", size, MATTE)
    flat.paste(small, mask=small.split()[3])
    palette = flat.quantize(colors=255, method=Image.MEDIANCUT, dither=Image.NONE)
    alpha = small.split()[3].load()
    pixels = palette.load()
    for y in range(size[1]):
        for x in range(size[0]):
            if alpha[x, y] < 96:
                pixels[x, y] = 255
    colours = palette.getpalette()[:255 * 3]
    palette.putpalette(colours + [0, 0, 0] * (256 - len(colours) // 3))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    palette.save(path, transparency=255, optimize=False)


def save_png(image, size, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # Fixed compression and no time stamp keep the bytes the same build to build.
    shrink(image, size).save(path, format="PNG", optimize=False, compress_level=9)


def save_ico(image, size, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    edge = size[0]
    shrink(image, size).save(path, format="ICO", sizes=[(s, s) for s in (16, 32, 48) if s <= edge])


def save_picture(image, size, path):
    if path.endswith(".ico"):
        save_ico(image, size, path)
    elif path.endswith(".png"):
        save_png(image, size, path)
    elif path.endswith(".gif"):
        save_gif(image, size, path)
    else:
        raise ValueError("no format for " + path)
