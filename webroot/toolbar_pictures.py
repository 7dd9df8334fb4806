"""The viewer's pictures: toolbar buttons, pager and page-size switches,
the tag editor's save button, the download and lost-photo pictures.

Toolbar buttons come in three states, the way the listing script switches
them: "_0" active, "_1" inactive during a slide show, no suffix mouse-over.
"""

import math

from drawing import BLUE, FRAME, INK, SCALE, WHITE, box, canvas, points, shrink
from pixel_font import draw_centred

# state: (fill, ring, glyph)
STATES = {
    "_0": (WHITE, (154, 163, 173), INK),
    "": (INK, INK, WHITE),
    "_1": ((240, 242, 244), (208, 213, 218), (178, 185, 192)),
}
BUTTON = 24


def stroke(draw, ink, width, *pairs):
    draw.line(points(*pairs), fill=ink, width=round(width * SCALE), joint="curve")
    for x, y in (pairs[0], pairs[-1]):
        r = width / 2
        draw.ellipse(box(x - r, y - r, x + r, y + r), fill=ink)


def arc_arrow(draw, ink, centre, radius, start, end, width, clockwise):
    """The arc drawn clockwise from start to end degrees (0 = three o'clock), with a
    head at its end when it turns clockwise, else at its start pointing back."""
    cx, cy = centre
    draw.arc(box(cx - radius, cy - radius, cx + radius, cy + radius), start, end, fill=ink,
             width=round(width * SCALE))
    a = math.radians(end if clockwise else start)
    sign = 1 if clockwise else -1
    tip_back = (cx + radius * math.cos(a), cy + radius * math.sin(a))
    along = (-math.sin(a) * sign, math.cos(a) * sign)
    out = (math.cos(a), math.sin(a))
    head = 2.6
    draw.polygon(points((tip_back[0] + along[0] * head * 1.2, tip_back[1] + along[1] * head * 1.2),
                        (tip_back[0] + out[0] * head, tip_back[1] + out[1] * head),
                        (tip_back[0] - out[0] * head, tip_back[1] - out[1] * head)), fill=ink)


def glyph_previous(draw, ink, paper):
    stroke(draw, ink, 2.4, (14, 6.8), (8.8, 12), (14, 17.2))


def glyph_next(draw, ink, paper):
    stroke(draw, ink, 2.4, (10, 6.8), (15.2, 12), (10, 17.2))


def glyph_best_fit(draw, ink, paper):
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        x, y = 12 - 6 * sx, 12 - 6 * sy
        stroke(draw, ink, 1.8, (x + 3.2 * sx, y), (x, y), (x, y + 3.2 * sy))
    draw.rectangle(box(9.5, 9.5, 14.5, 14.5), fill=ink)


def glyph_actual_size(draw, ink, paper):
    for left in (6.5, 14.5):
        draw.rectangle(box(left + 1, 6.5, left + 3, 17.5), fill=ink)
        draw.polygon(points((left + 1, 6.5), (left + 1, 9.2), (left - 0.6, 9.2)), fill=ink)
    draw.ellipse(box(11, 8.6, 13, 10.6), fill=ink)
    draw.ellipse(box(11, 13.4, 13, 15.4), fill=ink)


def glyph_start(draw, ink, paper):
    draw.polygon(points((9, 6.5), (17.5, 12), (9, 17.5)), fill=ink)


def glyph_stop(draw, ink, paper):
    draw.rounded_rectangle(box(7.5, 7.5, 16.5, 16.5), radius=SCALE, fill=ink)


def magnifier(draw, ink):
    draw.ellipse(box(5.5, 5.5, 15.5, 15.5), outline=ink, width=round(1.9 * SCALE))
    stroke(draw, ink, 2.8, (14.4, 14.4), (18, 18))


def glyph_zoom_in(draw, ink, paper):
    magnifier(draw, ink)
    draw.rectangle(box(8, 9.8, 13, 11.2), fill=ink)
    draw.rectangle(box(9.8, 8, 11.2, 13), fill=ink)


def glyph_zoom_out(draw, ink, paper):
    magnifier(draw, ink)
    draw.rectangle(box(8, 9.8, 13, 11.2), fill=ink)


def glyph_rotate_right(draw, ink, paper):
    arc_arrow(draw, ink, (12, 12.6), 5.4, 160, 20, 2.0, clockwise=True)


def glyph_rotate_left(draw, ink, paper):
    arc_arrow(draw, ink, (12, 12.6), 5.4, 160, 20, 2.0, clockwise=False)


def glyph_print(draw, ink, paper):
    draw.rectangle(box(8.5, 5.8, 15.5, 10), outline=ink, width=round(1.3 * SCALE))
    draw.rounded_rectangle(box(5.5, 9.5, 18.5, 15.8), radius=SCALE * 1.2, fill=ink)
    draw.rectangle(box(8.2, 13.2, 15.8, 18.5), fill=paper, outline=ink, width=round(1.3 * SCALE))
    draw.rectangle(box(9.8, 15.3, 14.2, 16.1), fill=ink)


def glyph_save(draw, ink, paper):
    draw.rectangle(box(11, 5.5, 13, 12), fill=ink)
    draw.polygon(points((7.6, 10.8), (16.4, 10.8), (12, 15.4)), fill=ink)
    stroke(draw, ink, 1.8, (6.5, 14.5), (6.5, 17.8), (17.5, 17.8), (17.5, 14.5))


def glyph_delete(draw, ink, paper):
    draw.rectangle(box(10, 5.4, 14, 7.2), outline=ink, width=round(1.1 * SCALE))
    draw.rounded_rectangle(box(6, 6.8, 18, 8.6), radius=SCALE * 0.6, fill=ink)
    draw.polygon(points((7.4, 9.4), (16.6, 9.4), (15.6, 18.4), (8.4, 18.4)), fill=ink)
    for x in (10, 12, 14):
        draw.rectangle(box(x - 0.45, 11, x + 0.45, 16.8), fill=paper)


# The toolbar in its order on the page: img01 ... img13.
TOOLBAR = (glyph_previous, glyph_next, glyph_best_fit, glyph_actual_size, glyph_start, glyph_stop,
           glyph_zoom_in, glyph_zoom_out, glyph_rotate_right, glyph_rotate_left, glyph_print, glyph_save,
           glyph_delete)


def toolbar_button(glyph, state):
    fill, ring, ink = STATES[state]
    image, draw = canvas(BUTTON, BUTTON)
    draw.rounded_rectangle(box(0.5, 0.5, 23.5, 23.5), radius=SCALE * 5, fill=ring)
    draw.rounded_rectangle(box(1.5, 1.5, 22.5, 22.5), radius=SCALE * 4.2, fill=fill)
    glyph(draw, ink, fill)
    return image


def pager_button(direction, state):
    fill, ring, ink = STATES[state]
    image, draw = canvas(22, 22)
    draw.ellipse(box(0.5, 0.5, 21.5, 21.5), fill=ring)
    draw.ellipse(box(1.5, 1.5, 20.5, 20.5), fill=fill)
    sign = -1 if direction == "up" else 1
    for offset in (-2.4, 2.4):
        x = 11 + offset
        stroke(draw, ink, 1.9, (x - 2 * sign, 6.8), (x + 2 * sign, 11), (x - 2 * sign, 15.2))
    return image


def page_size_switch(columns, rows):
    """A card of tiles: few big tiles offer 12 a page, many small ones 100."""
    image, draw = canvas(22, 22)
    draw.rounded_rectangle(box(0.5, 0.5, 21.5, 21.5), radius=SCALE * 4, fill=(154, 163, 173))
    draw.rounded_rectangle(box(1.5, 1.5, 20.5, 20.5), radius=SCALE * 3.3, fill=WHITE)
    left, top, span, gap = 5, 5, 12, 1.2
    w = (span - gap * (columns - 1)) / columns
    h = (span - gap * (rows - 1)) / rows
    for r in range(rows):
        for c in range(columns):
            x, y = left + c * (w + gap), top + r * (h + gap)
            draw.rectangle(box(x, y, x + w, y + h), fill=INK)
    return image


def tag_button(active):
    fill, ink = (BLUE, WHITE) if active else ((222, 226, 230), (160, 167, 175))
    image, draw = canvas(44, 20)
    draw.rounded_rectangle(box(0.5, 0.5, 43.5, 19.5), radius=SCALE * 4, fill=fill)
    small = shrink(image, (44, 20))
    draw_centred(small, "SAVE", 22, 10, ink, 2)
    return small


def download_picture():
    image, draw = canvas(32, 32)
    draw.ellipse(box(0.5, 0.5, 31.5, 31.5), fill=BLUE)
    draw.rounded_rectangle(box(14, 6.5, 18, 17), radius=SCALE * 0.8, fill=WHITE)
    draw.polygon(points((9, 14.5), (23, 14.5), (16, 21.5)), fill=WHITE)
    stroke(draw, WHITE, 2.2, (8.5, 21), (8.5, 24.5), (23.5, 24.5), (23.5, 21))
    return image


def lost_photo():
    """A photo card in greys, torn across: the photo that could not be shown."""
    image, draw = canvas(32, 32)
    draw.rounded_rectangle(box(2, 5, 30, 27), radius=SCALE * 1.5, fill=FRAME)
    draw.rounded_rectangle(box(2.8, 5.8, 29.2, 26.2), radius=SCALE, fill=(250, 250, 250))
    draw.rectangle(box(4.5, 7.5, 27.5, 24.5), fill=(214, 219, 224))
    draw.polygon(points((4.5, 24.5), (4.5, 19), (10, 15), (15, 20), (19, 17), (27.5, 21.5), (27.5, 24.5)),
                 fill=(168, 176, 184))
    draw.polygon(points((14, 4), (19, 4), (15.5, 12), (19.5, 17), (14.5, 28), (11, 28), (15, 18), (11.5, 12)),
                 fill=(0, 0, 0, 0))
    return image


def pictures():
    items = {}
    for number, glyph in enumerate(TOOLBAR, start=1):
        for state in STATES:
            items["images/img%02d%s.png" % (number, state)] = (
                lambda g=glyph, s=state: toolbar_button(g, s), (BUTTON, BUTTON))
    for direction in ("up", "next"):
        for state, suffix in (("_0", "0"), ("", ""), ("_1", "1")):
            items["images/show_%s%s.png" % (direction, suffix)] = (
                lambda d=direction, s=state: pager_button(d, s), (22, 22))
    items["images/list_1.gif"] = (lambda: page_size_switch(2, 2), (22, 22))
    items["images/list_2.gif"] = (lambda: page_size_switch(4, 4), (22, 22))
    items["images/tag_0.png"] = (lambda: tag_button(True), (44, 20))
    items["images/tag_1.png"] = (lambda: tag_button(False), (44, 20))
    items["images/downme.gif"] = (download_picture, (32, 32))
    items["images/ts_lost.gif"] = (lost_photo, (32, 32))
    return items
