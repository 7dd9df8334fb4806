#!/usr/bin/env python3
"""Draws the gallery's own pictures and writes the theme style sheets.

  make_webroot.py OUTDIR   writes every file below OUTDIR (the web root)
  make_webroot.py --list   prints the relative names, one a line

The page head's own pictures are drawn here; the viewer's toolbar and
buttons in toolbar_pictures.py, the listing's icons in file_icons.py, the view's app icons in
app_icons.py, with
the helpers of drawing.py.
"""

import os
import sys

from PIL import Image, ImageDraw

# The build runs this from the source tree, which must stay clean.
sys.dont_write_bytecode = True
import app_icons  # noqa: E402
import file_icons  # noqa: E402
import toolbar_pictures  # noqa: E402
from drawing import INK, SCALE, box, canvas, mix, rgb, save_picture  # noqa: E402

ROOT = os.path.dirname(os.path.abspath(__file__))

# name: page, edge, tint, bar top, bar, bar text, link, link hover, slogan, swatch
THEMES = {
    "blue":   ("#eef3f9", "#c5d3e6", "#e6eef8", "#3f74b8", "#24528f", "#ffffff", "#1f4f8f", "#0d3570", "#4d6a8f", "#2f66ad"),
    "white":  ("#f3f3f3", "#d6d6d6", "#f4f4f4", "#ffffff", "#e4e4e4", "#333333", "#3a3f45", "#000000", "#6f7479", "#f2f2f2"),
    "green":  ("#eef5ec", "#c4dbbf", "#e5f1e2", "#4e9a45", "#2f7229", "#ffffff", "#2b6a25", "#174a12", "#52704d", "#3f8a37"),
    "orange": ("#fbf3ea", "#ecd2b3", "#fbecdb", "#f39a32", "#d8740d", "#ffffff", "#a8560a", "#7a3c03", "#8a6440", "#eb8a1f"),
    "red":    ("#f9eeee", "#e6c3c3", "#f7e3e3", "#c9423f", "#9c2222", "#ffffff", "#9a2020", "#6c0f0f", "#8a5151", "#bd3330"),
}
CSS_KEYS = ("PAGE", "EDGE", "TINT", "BAR_TOP", "BAR", "BAR_TEXT", "LINK", "LINK_HOVER", "SLOGAN")


def theme_swatch(colour):
    image = Image.new("RGBA", (16, 16), (255, 255, 255, 255))
    draw = ImageDraw.Draw(image)
    base = rgb(colour)
    draw.rectangle([1, 1, 14, 14], fill=mix(base, (0, 0, 0), 0.35))
    for y in range(2, 14):
        draw.line([2, y, 13, y], fill=mix(mix(base, (255, 255, 255), 0.35), base, (y - 2) / 11))
    return image


def music_button(glyph, hover):
    image, draw = canvas(22, 22)
    fill, ring, ink = ((74, 85, 96), (74, 85, 96), (255, 255, 255)) if hover else ((255, 255, 255), (154, 163, 173), INK)
    draw.ellipse(box(0.5, 0.5, 21.5, 21.5), fill=ring)
    draw.ellipse(box(1.5, 1.5, 20.5, 20.5), fill=fill)
    if glyph == "start":
        draw.polygon([tuple(box(8.5, 6.5)), tuple(box(15.5, 11)), tuple(box(8.5, 15.5))], fill=ink)
    elif glyph == "pause":
        draw.rectangle(box(7, 6.5, 9.5, 15.5), fill=ink)
        draw.rectangle(box(12.5, 6.5, 15, 15.5), fill=ink)
    elif glyph == "stop":
        draw.rectangle(box(7, 7, 15, 15), fill=ink)
    elif glyph == "pre":
        draw.rectangle(box(6.5, 7, 8.5, 15), fill=ink)
        draw.polygon([tuple(box(15.5, 7)), tuple(box(9, 11)), tuple(box(15.5, 15))], fill=ink)
    elif glyph == "next":
        draw.polygon([tuple(box(6.5, 7)), tuple(box(13, 11)), tuple(box(6.5, 15))], fill=ink)
        draw.rectangle(box(13.5, 7, 15.5, 15), fill=ink)
    return image


def photo_card(size, frame, sky, hill, sun):
    w, h = size
    card = Image.new("RGBA", (w * SCALE, h * SCALE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(card)
    draw.rounded_rectangle(box(0, 0, w, h), radius=SCALE * 1.5, fill=(120, 128, 136))
    draw.rounded_rectangle(box(0.8, 0.8, w - 0.8, h - 0.8), radius=SCALE, fill=frame)
    inner = box(2.5, 2.5, w - 2.5, h - 2.5)
    draw.rectangle(inner, fill=sky)
    draw.ellipse(box(w - 8.5, 4, w - 4.5, 8), fill=sun)
    draw.polygon([tuple(box(2.5, h - 2.5)), tuple(box(2.5, h - 8)), tuple(box(8, h - 12)),
                  tuple(box(13, h - 7)), tuple(box(17, h - 10)), tuple(box(w - 2.5, h - 5.5)),
                  tuple(box(w - 2.5, h - 2.5))], fill=hill)
    return card


def album_icon():
    image, _ = canvas(32, 32)
    back = photo_card((22, 18), (250, 250, 250), (250, 214, 160), (196, 120, 74), (255, 247, 210))
    back = back.rotate(14, resample=Image.BICUBIC, expand=True)
    image.alpha_composite(back, (box(1)[0], box(2)[0]))
    front = photo_card((22, 18), (255, 255, 255), (128, 186, 236), (76, 152, 72), (255, 214, 64))
    front = front.rotate(-8, resample=Image.BICUBIC, expand=True)
    image.alpha_composite(front, (box(6)[0], box(10)[0]))
    return image


def error_info():
    image, draw = canvas(25, 33)
    blue = (47, 111, 183)
    draw.polygon([tuple(box(5, 19)), tuple(box(3, 31)), tuple(box(13, 22))], fill=blue)
    draw.ellipse(box(0.5, 0.5, 24.5, 24.5), fill=blue)
    draw.ellipse(box(10.5, 4.5, 14.5, 8.5), fill=(255, 255, 255))
    draw.rounded_rectangle(box(10.7, 10.5, 14.3, 20.5), radius=SCALE * 0.8, fill=(255, 255, 255))
    return image


def error_back():
    image, draw = canvas(12, 16)
    draw.polygon([tuple(box(0.5, 8)), tuple(box(7, 2)), tuple(box(7, 6)), tuple(box(11.5, 6)),
                  tuple(box(11.5, 10)), tuple(box(7, 10)), tuple(box(7, 14))], fill=(47, 111, 183))
    return image


def pictures():
    items = {}
    for name, colours in THEMES.items():
        items["images/theme_%s.gif" % name] = (lambda c=colours[9]: theme_swatch(c), (16, 16))
    for glyph in ("start", "pause", "stop", "pre", "next"):
        items["images/m%s0.gif" % glyph] = (lambda g=glyph: music_button(g, False), (22, 22))
        items["images/m%s.gif" % glyph] = (lambda g=glyph: music_button(g, True), (22, 22))
    items["icons/album.gif"] = (album_icon, (32, 32))
    items["images/err_info.gif"] = (error_info, (25, 33))
    items["images/err_back.gif"] = (error_back, (12, 16))
    items.update(toolbar_pictures.pictures())
    items.update(file_icons.pictures())
    items.update(app_icons.pictures())
    return items


def style_sheets():
    with open(os.path.join(ROOT, "theme.css.in"), encoding="ascii") as source:
        template = source.read()
    sheets = {}
    for name, colours in THEMES.items():
        text = template.replace("@NAME@", name)
        for key, value in zip(CSS_KEYS, colours):
            text = text.replace("@%s@" % key, value)
        sheets["ts_%s.css" % name] = text
    return sheets


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: make_webroot.py OUTDIR | --list")
    names = sorted(list(pictures()) + list(style_sheets()))
    if argv[1] == "--list":
        print("\n".join(names))
        return
    out = argv[1]
    for name, (draw, size) in pictures().items():
        save_picture(draw(), size, os.path.join(out, name))
    for name, text in style_sheets().items():
        with open(os.path.join(out, name), "w", encoding="ascii", newline="\n") as sheet:
            sheet.write(text)


if __name__ == "__main__":
    main(sys.argv)
