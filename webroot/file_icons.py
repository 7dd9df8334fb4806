"""The listing's icons: the folder, the unknown file, one icon for each
file extension a user meets, and the mark of a deleted file.

A file icon is a page with a turned-down corner, a picture of its kind and a
coloured band with the extension on it, so files of one kind look alike and
still tell their extensions apart.
"""

from PIL import Image, ImageDraw

from drawing import BLUE, FRAME, INK, SCALE, WHITE, box, canvas, points, shrink
from pixel_font import draw_centred, text_width

SIZE = 48
PAPER = (255, 255, 255)
FOLD = (222, 227, 232)
LINE = (176, 184, 192)

# kind: (band colour, extensions)
KINDS = {
    "photo": ((33, 140, 150), ("jpg", "jpeg", "jpe", "jfif", "gif", "png", "bmp", "tif", "tiff", "webp", "avif",
                                "ico", "heic", "heif", "jxl", "svg", "dng", "cr2", "cr3", "nef", "nrw", "arw", "orf",
                                "rw2", "raf", "pef", "srw")),
    "audio": ((123, 82, 170), ("mp3", "mp2", "mpa", "wav", "mid", "midi", "rmi", "wma", "ogg", "oga", "flac", "m4a",
                                "aac", "aif", "aiff", "aifc", "au", "snd", "ra", "ram", "m3u")),
    "video": ((204, 78, 44), ("avi", "wmv", "mov", "qt", "mpg", "mpeg", "mpe", "mpv", "mpv2", "m1v", "mp4", "m4v",
                               "mkv", "webm", "ogv", "flv", "3gp", "asf", "asx", "rm", "dat", "vob", "ts")),
    "text": ((110, 120, 130), ("txt", "log", "ini", "cfg", "conf", "md", "nfo", "c", "h", "cpp", "def", "bas",
                                "py", "sh", "bat")),
    "web": (BLUE, ("htm", "html", "mht", "mhtml", "shtml", "stm", "xml", "css", "js", "json", "url")),
    "pdf": ((196, 44, 44), ("pdf", "ps", "eps", "ai")),
    "archive": ((186, 132, 30), ("zip", "gz", "tgz", "tar", "bz2", "xz", "7z", "rar", "cab", "arj", "lzh", "lha",
                                  "z", "iso")),
    "word": ((43, 87, 154), ("doc", "docx", "dot", "rtf", "wri", "odt", "wps")),
    "sheet": ((33, 115, 70), ("xls", "xlsx", "xlt", "xla", "xlc", "xlm", "xlw", "ods", "csv", "tsv")),
    "slides": ((200, 70, 36), ("ppt", "pptx", "pps", "ppsx", "pot", "odp")),
    "program": (INK, ("exe", "dll", "msi", "com", "class", "jar", "bin")),
    "database": ((150, 58, 96), ("mdb", "db", "sqlite", "dbf")),
}


def page(draw):
    fold = 10
    outline = points((10, 3), (38 - fold, 3), (38, 3 + fold), (38, 45), (10, 45))
    draw.polygon(outline, fill=FRAME)
    draw.polygon(points((11, 4), (37.4 - fold, 4), (37, 3.6 + fold), (37, 44), (11, 44)), fill=PAPER)
    draw.polygon(points((38 - fold, 3), (38 - fold, 3 + fold), (38, 3 + fold)), fill=FRAME)
    draw.polygon(points((39 - fold, 4.4), (39 - fold, 2 + fold), (36.6, 2 + fold)), fill=FOLD)


def lines(draw, colour, count=4, left=15, right=33, top=12):
    for i in range(count):
        end = right - (5 if i == count - 1 else 0)
        draw.rectangle(box(left, top + i * 4, end, top + i * 4 + 1.6), fill=colour)


def kind_photo(draw):
    draw.rectangle(box(14, 9, 34, 26), fill=(128, 186, 236))
    draw.ellipse(box(27, 11, 31, 15), fill=(255, 214, 64))
    draw.polygon(points((14, 26), (14, 21), (19, 17), (23.5, 21.5), (27, 19), (34, 23), (34, 26)), fill=(76, 152, 72))


def kind_audio(draw):
    colour = KINDS["audio"][0]
    draw.polygon(points((19.5, 11.5), (31, 8.5), (31, 12), (19.5, 15)), fill=colour)
    draw.rectangle(box(19.5, 11.5, 21.2, 23), fill=colour)
    draw.rectangle(box(29.3, 8.5, 31, 20.5), fill=colour)
    draw.ellipse(box(15, 20, 21.2, 25), fill=colour)
    draw.ellipse(box(24.8, 17.5, 31, 22.5), fill=colour)


def kind_video(draw):
    draw.rounded_rectangle(box(14, 9, 34, 26), radius=SCALE * 1.5, fill=(58, 64, 72))
    for x in range(0, 5):
        for y in (10.2, 23.2):
            draw.rectangle(box(15.5 + x * 4, y, 17.5 + x * 4, y + 1.6), fill=(230, 233, 236))
    draw.polygon(points((21.5, 13.5), (28, 17.5), (21.5, 21.5)), fill=WHITE)


def kind_text(draw):
    lines(draw, LINE)


def kind_web(draw):
    colour = BLUE
    width = round(1.4 * SCALE)
    draw.ellipse(box(16, 9, 32, 25), outline=colour, width=width)
    draw.ellipse(box(20.5, 9, 27.5, 25), outline=colour, width=width)
    draw.rectangle(box(16.5, 16.3, 31.5, 17.7), fill=colour)
    draw.rectangle(box(18, 12, 30, 13.2), fill=colour)
    draw.rectangle(box(18, 20.8, 30, 22), fill=colour)


def kind_pdf(draw):
    lines(draw, LINE, count=2, top=20)
    colour = KINDS["pdf"][0]
    draw.rounded_rectangle(box(15, 9, 24, 17), radius=SCALE, fill=colour)
    draw.rectangle(box(26, 10, 33, 11.6), fill=LINE)
    draw.rectangle(box(26, 14, 33, 15.6), fill=LINE)


def kind_archive(draw):
    colour = (120, 92, 40)
    for i in range(6):
        x = 22 if i % 2 == 0 else 24.5
        draw.rectangle(box(x, 4 + i * 2.6, x + 2, 5.6 + i * 2.6), fill=colour)
    draw.rounded_rectangle(box(21.5, 20, 26.5, 27), radius=SCALE, fill=colour)
    draw.rectangle(box(23, 22.5, 25, 24.5), fill=PAPER)


def kind_word(draw):
    lines(draw, KINDS["word"][0])


def kind_sheet(draw):
    colour = KINDS["sheet"][0]
    draw.rectangle(box(14, 9, 34, 26), fill=colour)
    for c in range(3):
        for r in range(4):
            x, y = 15.2 + c * 6.3, 10.2 + r * 4
            draw.rectangle(box(x, y, x + 5.3, y + 3), fill=PAPER if r else (200, 228, 210))


def kind_slides(draw):
    colour = KINDS["slides"][0]
    draw.rectangle(box(14, 9, 34, 26), outline=LINE, width=round(1.2 * SCALE))
    draw.pieslice(box(16.5, 11.5, 27.5, 22.5), 0, 270, fill=colour)
    draw.pieslice(box(17.5, 10.5, 28.5, 21.5), 270, 360, fill=(240, 170, 60))
    draw.rectangle(box(29, 14, 31.5, 23), fill=colour)


def kind_program(draw):
    draw.rounded_rectangle(box(14, 9, 34, 26), radius=SCALE, fill=INK)
    draw.rectangle(box(15.5, 12.5, 32.5, 24.5), fill=PAPER)
    for x in (29, 31):
        draw.rectangle(box(x, 10.2, x + 1.2, 11.4), fill=PAPER)
    draw.rectangle(box(17, 14, 24, 15.4), fill=LINE)
    draw.rectangle(box(17, 17.5, 28, 18.9), fill=LINE)


def kind_database(draw):
    colour = KINDS["database"][0]
    light = (196, 120, 152)
    draw.rectangle(box(16, 11.5, 32, 23.5), fill=colour)
    draw.ellipse(box(16, 20, 32, 27), fill=colour)
    for y in (15.5, 19.5):
        draw.arc(box(16, y - 3.5, 32, y + 3.5), 0, 180, fill=light, width=round(1.1 * SCALE))
    draw.ellipse(box(16, 8, 32, 15), fill=light)


DRAW_KIND = {name: globals()["kind_" + name] for name in KINDS}


def file_icon(kind, extension):
    image, draw = canvas(SIZE, SIZE)
    page(draw)
    DRAW_KIND[kind](draw)
    small = shrink(image, (SIZE, SIZE))
    label = extension.upper()
    scale = 2 if text_width(label, 2) <= 34 else 1
    half = text_width(label, scale) / 2 + 3
    colour = KINDS[kind][0]
    band = Image.new("RGBA", small.size, (0, 0, 0, 0))
    ImageDraw.Draw(band).rounded_rectangle([round(24 - half), 30, round(24 + half) - 1, 41], radius=2, fill=colour)
    small.alpha_composite(band)
    draw_centred(small, label, 24, 35.5, WHITE, scale)
    return small


def unknown_icon():
    image, draw = canvas(SIZE, SIZE)
    page(draw)
    grey = (154, 163, 173)
    draw.arc(box(17.5, 12, 30.5, 25), 180, 90, fill=grey, width=round(3.4 * SCALE))
    draw.rounded_rectangle(box(22.3, 23.5, 25.7, 30), radius=SCALE, fill=grey)
    draw.ellipse(box(22, 33, 26, 37), fill=grey)
    return image


def folder_icon():
    image, draw = canvas(SIZE, SIZE)
    edge = (176, 124, 26)
    draw.rounded_rectangle(box(4, 9, 20, 16), radius=SCALE * 1.5, fill=edge)
    draw.rounded_rectangle(box(4, 12, 44, 40), radius=SCALE * 2, fill=edge)
    draw.rounded_rectangle(box(5, 10, 19, 16), radius=SCALE, fill=(232, 172, 52))
    draw.rounded_rectangle(box(5, 13, 43, 39), radius=SCALE * 1.5, fill=(232, 172, 52))
    draw.rectangle(box(7, 16, 41, 19), fill=PAPER)
    draw.rounded_rectangle(box(4, 18.5, 44, 40), radius=SCALE * 2, fill=edge)
    draw.rounded_rectangle(box(5, 19.5, 43, 39), radius=SCALE * 1.5, fill=(250, 204, 88))
    draw.rectangle(box(5.5, 20, 42.5, 22), fill=(253, 222, 140))
    return image


def deleted_icon():
    """A faded page struck through in red: the file of this cell was deleted."""
    image, draw = canvas(SIZE, SIZE)
    page(draw)
    lines(draw, (214, 219, 224))
    faded = image.copy()
    faded.putalpha(faded.split()[3].point(lambda a: a * 3 // 4))
    image, draw = faded, ImageDraw.Draw(faded)
    red = (204, 48, 48)
    draw.ellipse(box(22, 22, 44, 44), fill=WHITE)
    draw.ellipse(box(23, 23, 43, 43), fill=red)
    for a, b in (((28, 28), (38, 38)), ((38, 28), (28, 38))):
        draw.line(points(a, b), fill=WHITE, width=round(3 * SCALE))
    return image


def pictures():
    items = {
        "icons/folder.gif": (folder_icon, (SIZE, SIZE)),
        "icons/not.gif": (unknown_icon, (SIZE, SIZE)),
        "icons/icon_loc.png": (deleted_icon, (SIZE, SIZE)),
    }
    for kind, (_, extensions) in KINDS.items():
        for extension in extensions:
            items["icons/%s.gif" % extension] = (lambda k=kind, e=extension: file_icon(k, e), (SIZE, SIZE))
    return items
