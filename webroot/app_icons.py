"""The phone gallery's icons as an app and in a browser tab: two photo cards
on a rounded tile of the blue theme, drawn once large and shrunk to each size.
"""

from PIL import Image, ImageDraw

EDGE = 1024


def tile():
    image = Image.new("RGBA", (EDGE, EDGE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, EDGE - 1, EDGE - 1], radius=EDGE // 5, fill=(36, 82, 143))
    return image


def card(size, frame, sky, hill, sun):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    edge = w // 22
    draw.rounded_rectangle([0, 0, w - 1, h - 1], radius=edge * 2, fill=frame)
    inner = [edge * 2, edge * 2, w - edge * 2, h - edge * 2]
    draw.rectangle(inner, fill=sky)
    draw.ellipse([w * 0.62, h * 0.2, w * 0.8, h * 0.2 + w * 0.18], fill=sun)
    draw.polygon([(inner[0], inner[3]), (inner[0], h * 0.62), (w * 0.3, h * 0.42), (w * 0.55, h * 0.66),
                  (w * 0.72, h * 0.52), (inner[2], h * 0.68), (inner[2], inner[3])], fill=hill)
    return image


def icon():
    # Kept inside the middle 80 %, so that a round mask leaves the cards whole.
    image = tile()
    back = card((560, 440), (250, 250, 250), (250, 214, 160), (196, 120, 74), (255, 247, 210))
    back = back.rotate(12, resample=Image.BICUBIC, expand=True)
    image.alpha_composite(back, (150, 190))
    front = card((560, 440), (255, 255, 255), (128, 186, 236), (76, 152, 72), (255, 214, 64))
    front = front.rotate(-8, resample=Image.BICUBIC, expand=True)
    image.alpha_composite(front, (290, 380))
    return image


def pictures():
    items = {}
    for edge in (180, 192, 512):
        items["images/view_icon_%d.png" % edge] = (icon, (edge, edge))
    items["favicon.ico"] = (icon, (48, 48))
    return items
