"""Writes the photos a browser test asks for: a JSON list on standard input of
{"path", "size": [w, h], "colour": [r, g, b], "label"} and, for a JPEG,
"taken" ("2024:07:20 09:00:00") as its EXIF date and "gps": [latitude,
longitude] in degrees as where it was taken, the format taken from the
path's extension. Each photo carries its label and some noise, so a
larger photo is also a larger file.
"""

import json
import random
import sys

from PIL import Image, ImageDraw, TiffImagePlugin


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


def degrees(value):
    """Degrees, minutes and seconds as EXIF rationals."""
    value = abs(value)
    whole = int(value)
    minutes = int((value - whole) * 60)
    seconds = round(((value - whole) * 60 - minutes) * 60 * 10000)
    return (TiffImagePlugin.IFDRational(whole, 1), TiffImagePlugin.IFDRational(minutes, 1),
            TiffImagePlugin.IFDRational(seconds, 10000))


def exif_of(wanted):
    exif = Image.Exif()
    if "taken" in wanted:
        exif[0x8769] = {0x9003: wanted["taken"]}
    if "gps" in wanted:
        latitude, longitude = wanted["gps"]
        exif[0x8825] = {1: "N" if latitude >= 0 else "S", 2: degrees(latitude),
                        3: "E" if longitude >= 0 else "W", 4: degrees(longitude)}
    return exif


def main():
    for i, wanted in enumerate(json.load(sys.stdin)):
        image = photo(wanted["size"], wanted["colour"], wanted["label"], i)
        if wanted["path"].lower().endswith((".jpg", ".jpeg")):
            image.save(wanted["path"], quality=92, exif=exif_of(wanted))
        else:
            image.save(wanted["path"])


if __name__ == "__main__":
    main()
