#!/usr/bin/python3
"""Makes the program's icon, desktop/icons/krantel-SIZE.png, from its own art.

The icon is a framed box as the editor draws its menus (the frame glyphs of
resources/chars.png on black) holding the font's "K" in the yellow of the
Duke actor icons (resources/icons.png), with the Duke icon itself in the
frame's corner.
The 16-pixel icon is drawn at its own size; the 32-pixel one is the base of
the larger ones, which are scaled up without filtering so every pixel stays
a glyph pixel.

Run from the source tree: /usr/bin/python3 tools/make_app_icon.py
"""
import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")
TARGET = os.path.join(HERE, "..", "desktop", "icons")
SIZES = (16, 32, 48, 64, 128, 256)
YELLOW = (240, 208, 40, 255)
WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)

# Frame glyphs of the font (the codes the screens draw boxes with).
TOP_LEFT, HORIZONTAL, TOP_RIGHT, VERTICAL, BOTTOM_LEFT, BOTTOM_RIGHT = 16, 17, 18, 19, 20, 21
# The actor icon in the bottom-right corner of the frame.
CORNER_ICON = 0


def glyph(sheet, index):
    """The 8x8 frame of a sheet cut 16 a row."""
    x, y = (index % 16) * 8, (index // 16) * 8
    return sheet.crop((x, y, x + 8, y + 8))


def tinted(cell, colour):
    """The font's set pixels in a colour, the rest transparent."""
    out = Image.new("RGBA", cell.size, (0, 0, 0, 0))
    for y in range(cell.height):
        for x in range(cell.width):
            r, g, b, a = cell.getpixel((x, y))
            if a > 0 and (r, g, b) != (0, 0, 0):
                out.putpixel((x, y), colour)
    return out


def framed(font, cols, rows):
    """A box of cols x rows cells with the frame in its outer cells."""
    box = Image.new("RGBA", (cols * 8, rows * 8), BLACK)
    edges = {(0, 0): TOP_LEFT, (cols - 1, 0): TOP_RIGHT, (0, rows - 1): BOTTOM_LEFT,
             (cols - 1, rows - 1): BOTTOM_RIGHT}
    for cy in range(rows):
        for cx in range(cols):
            if (cx, cy) in edges:
                code = edges[(cx, cy)]
            elif cy in (0, rows - 1):
                code = HORIZONTAL
            elif cx in (0, cols - 1):
                code = VERTICAL
            else:
                continue
            box.alpha_composite(glyph(font, code), (cx * 8, cy * 8))
    return box


def small_icon(font):
    """16x16: the letter alone, the frame drawn as a one-pixel line."""
    icon = Image.new("RGBA", (16, 16), BLACK)
    for i in range(16):
        for x, y in ((i, 0), (i, 15), (0, i), (15, i)):
            icon.putpixel((x, y), WHITE)
    icon.alpha_composite(tinted(glyph(font, ord("K")), YELLOW), (4, 3))
    return icon


def base_icon(font, actors):
    """32x32: the frame, the letter at twice its size, an actor icon."""
    icon = framed(font, 4, 4)
    letter = tinted(glyph(font, ord("K")), YELLOW).resize((16, 16), Image.NEAREST)
    icon.alpha_composite(letter, (8, 8))
    icon.alpha_composite(glyph(actors, CORNER_ICON), (24, 24))
    return icon


def main():
    font = Image.open(os.path.join(RESOURCES, "chars.png")).convert("RGBA")
    actors = Image.open(os.path.join(RESOURCES, "icons.png")).convert("RGBA")
    os.makedirs(TARGET, exist_ok=True)
    small = small_icon(font)
    base = base_icon(font, actors)
    for size in SIZES:
        if size == 16:
            picture = small
        elif size == 48:
            picture = small.resize((48, 48), Image.NEAREST)
        else:
            picture = base.resize((size, size), Image.NEAREST)
        picture.save(os.path.join(TARGET, "krantel-%d.png" % size), optimize=True)


if __name__ == "__main__":
    main()
