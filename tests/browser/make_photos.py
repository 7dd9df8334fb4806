"""Writes the photos a browser test asks for: a JSON list on standard input of
{"path", "size": [w, h], "colour": [r, g, b], "label"} and, for a JPEG,
"taken" ("2024:07:20 09:00:00") as its EXIF date, the format taken from the
path's extension. Each photo carries its label and some noise, so a
larger photo is also a larger file.
"""

import json
import random
import sys

from PIL import Image, ImageDraw


def photo(size, colour, label, seed):
    w, h = size
    rnd = random.Random(seed)
    image = Image.new("RGB", size, tuple(colour))
    draw = ImageDraw.Draw(image)
    for _ in range(12):
        x, y = rnd.randrange(w), rnd.randrange(h)
        r = max(2, min(w, h) // rnd.randint(4, 9))
        draw.ellipse([x - r, y - r, x + r, y + r], fill=tuple(rnd.randrange(256) for _ in range(3)))
    noise = Image.effect_noise(size, 48).convert("RGB")
    image = Image.blend(image, noise, 0.2)
    ImageDraw.Draw(image).text((4, 4), label, fill=(0, 0, 0))
    return image


def main():
    for i, wanted in enumerate(json.load(sys.stdin)):
        image = photo(wanted["size"], wanted["colour"], wanted["label"], i)
        if wanted["path"].lower().endswith((".jpg", ".jpeg")):
            extra = {}
            if "taken" in wanted:
                exif = Image.Exif()
                exif[0x8769] = {0x9003: wanted["taken"]}
                extra["exif"] = exif
            image.save(wanted["path"], quality=92, **extra)
        else:
            image.save(wanted["path"])


if __name__ == "__main__":
    main()
