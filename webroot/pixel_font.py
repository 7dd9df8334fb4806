"""A 3 by 5 pixel font for the short labels on icons and buttons.

Labels are drawn at the picture's final size, pixel for pixel, because text
this small turns to mush when it is scaled down.
"""

GLYPHS = {
    "A": ("010", "101", "111", "101", "101"), "B": ("110", "101", "110", "101", "110"),
    "C": ("011", "100", "100", "100", "011"), "D": ("110", "101", "101", "101", "110"),
    "E": ("111", "100", "110", "100", "111"), "F": ("111", "100", "110", "100", "100"),
    "G": ("011", "100", "101", "101", "011"), "H": ("101", "101", "111", "101", "101"),
    "I": ("111", "010", "010", "010", "111"), "J": ("001", "001", "001", "101", "010"),
    "K": ("101", "101", "110", "101", "101"), "L": ("100", "100", "100", "100", "111"),
    "M": ("101", "111", "111", "101", "101"), "N": ("110", "101", "101", "101", "101"),
    "O": ("010", "101", "101", "101", "010"), "P": ("110", "101", "110", "100", "100"),
    "Q": ("010", "101", "101", "110", "011"), "R": ("110", "101", "110", "101", "101"),
    "S": ("011", "100", "010", "001", "110"), "T": ("111", "010", "010", "010", "010"),
    "U": ("101", "101", "101", "101", "111"), "V": ("101", "101", "101", "101", "010"),
    "W": ("101", "101", "111", "111", "101"), "X": ("101", "101", "010", "101", "101"),
    "Y": ("101", "101", "010", "010", "010"), "Z": ("111", "001", "010", "100", "111"),
    "0": ("111", "101", "101", "101", "111"), "1": ("010", "110", "010", "010", "111"),
    "2": ("110", "001", "010", "100", "111"), "3": ("110", "001", "010", "001", "110"),
    "4": ("101", "101", "111", "001", "001"), "5": ("111", "100", "110", "001", "110"),
    "6": ("011", "100", "111", "101", "111"), "7": ("111", "001", "010", "010", "010"),
    "8": ("111", "101", "111", "101", "111"), "9": ("111", "101", "111", "001", "110"),
    "?": ("110", "001", "010", "000", "010"), ":": ("0", "1", "0", "1", "0"),
}


def text_width(text, scale):
    widths = [len(GLYPHS[c][0]) for c in text]
    return (sum(widths) + len(widths) - 1) * scale


def draw_text(image, text, left, top, colour, scale):
    """Writes text with its top left corner at (left, top), each font pixel scale by scale."""
    pixels = image.load()
    x = left
    for c in text:
        rows = GLYPHS[c]
        for row, bits in enumerate(rows):
            for col, bit in enumerate(bits):
                if bit == "1":
                    for dy in range(scale):
                        for dx in range(scale):
                            pixels[x + col * scale + dx, top + row * scale + dy] = colour + (255,)
        x += (len(rows[0]) + 1) * scale


def draw_centred(image, text, centre_x, centre_y, colour, scale):
    left = round(centre_x - text_width(text, scale) / 2)
    top = round(centre_y - 5 * scale / 2)
    draw_text(image, text, left, top, colour, scale)
