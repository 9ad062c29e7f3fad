#!/usr/bin/python3
"""Turns tools/chars_glyphs.txt into resources/chars.png (272 glyphs of 8x8).

Run from the source tree: /usr/bin/python3 tools/make_chars.py
"""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "chars_glyphs.txt")
TARGET = os.path.join(HERE, "..", "resources", "chars.png")

OUTLINE = (24, 24, 24, 255)
COLOURS = {
    "#": (255, 255, 255, 255),
    "o": OUTLINE,
    "B": (16, 40, 168, 255),
    "b": (72, 120, 240, 255),
    "r": (255, 64, 64, 255),
    "y": (255, 230, 64, 255),
    "c": (64, 224, 255, 255),
    "g": (80, 255, 80, 255),
    "m": (255, 96, 255, 255),
    "n": (255, 150, 40, 255),
    "w": (200, 200, 200, 255),
}
PIXELS = set(COLOURS) | {"."}


def parse(text):
    """Returns {glyph number: (rows, outline)}."""
    glyphs = {}
    current = None
    for number, raw in enumerate(text.split("\n"), 1):
        line = raw.rstrip("\n")
        if current is not None:
            if line and set(line) <= PIXELS and len(line) <= 8:
                current[1].append(line)
                if len(current[1]) > 8:
                    sys.exit(f"line {number}: more than 8 rows")
                continue
            current = None
        if not line.strip() or line.startswith("# ") or line == "#":
            continue
        if line.startswith("char "):
            if len(line) < 6:
                sys.exit(f"line {number}: char without a character")
            code = ord(line[5])
            words = line[6:].split()
        elif line.startswith("glyph "):
            words = line[6:].split()
            code = int(words.pop(0))
        else:
            sys.exit(f"line {number}: cannot read {line!r}")
        if code in glyphs:
            sys.exit(f"line {number}: glyph {code} given twice")
        current = (code, [], "solid" if "solid" in words else "outline" if "outline" in words else None)
        glyphs[code] = current
    return {code: (rows, outline) for code, rows, outline in glyphs.values()}


def render(glyphs):
    image = Image.new("RGBA", (128, 136), (0, 0, 0, 0))
    for code, (rows, outline) in glyphs.items():
        if not 0 <= code < 272:
            sys.exit(f"glyph {code} is outside 0..271")
        cell = [[None] * 8 for _ in range(8)]
        for y, row in enumerate(rows):
            x0 = 1 if len(row) < 8 else 0
            for x, ch in enumerate(row):
                if ch != ".":
                    cell[y][x0 + x] = COLOURS[ch]
        if outline == "solid":
            cell = [[c if c is not None else OUTLINE for c in row] for row in cell]
        elif outline:
            drawn = [[cell[y][x] is not None and cell[y][x] != OUTLINE for x in range(8)] for y in range(8)]
            for y in range(8):
                for x in range(8):
                    if cell[y][x] is None and any(
                        0 <= y + dy < 8 and 0 <= x + dx < 8 and drawn[y + dy][x + dx]
                        for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                        cell[y][x] = OUTLINE
        ox, oy = (code % 16) * 8, (code // 16) * 8
        for y in range(8):
            for x in range(8):
                if cell[y][x] is not None:
                    image.putpixel((ox + x, oy + y), cell[y][x])
    return image


def main():
    with open(SOURCE, encoding="ascii") as f:
        glyphs = parse(f.read())
    missing = [c for c in list(range(32, 128)) + list(range(16, 27)) + list(range(28, 32)) + list(range(256, 272)) + [0, 1, 2]
               if c not in glyphs]
    if missing:
        sys.exit(f"glyphs missing: {missing}")
    render(glyphs).save(TARGET, optimize=True)
    print(f"wrote {os.path.normpath(TARGET)} with {len(glyphs)} glyphs")


if __name__ == "__main__":
    main()
