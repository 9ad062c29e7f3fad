#!/usr/bin/python3
"""Makes resources/icons.png (304 icons of 8x8, 16 a row) from resources/actors.txt.

Every catalogued actor type gets a tile in its category's colour holding the
last two decimal digits of its type number, with one or two dots in the
bottom row for the hundreds; so similar types of one category stay apart.
Types without a catalogue line show the last hexadecimal digit of their
number in grey.

Run from the source tree: /usr/bin/python3 tools/make_icons.py
"""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = os.path.join(HERE, "..", "resources", "actors.txt")
TARGET = os.path.join(HERE, "..", "resources", "icons.png")
TYPES = 304

# Category -> (tile colour, digit colour)
CATEGORIES = {
    "ENEMY": ((200, 36, 36), (255, 255, 255)),
    "DECO": ((84, 104, 136), (255, 255, 255)),
    "DUKE": ((240, 208, 40), (0, 0, 0)),
    "BOX": ((176, 112, 40), (255, 255, 255)),
    "BONUS": ((196, 56, 196), (255, 255, 255)),
    "SPECIAL": ((24, 152, 176), (255, 255, 255)),
    "PLAT": ((48, 148, 48), (255, 255, 255)),
    "HAZARD": ((255, 120, 0), (0, 0, 0)),
    "FLAG": ((104, 64, 200), (255, 255, 255)),
    "SCREEN": ((216, 216, 216), (0, 0, 0)),
}
OTHER = ((0, 0, 0, 0), (150, 150, 150))

DIGITS = {  # 3x5
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": [".##", "#..", "#..", "#..", ".##"],
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"],
    "F": ["###", "#..", "##.", "#..", "#.."],
}


def read_catalogue(path):
    """type number -> category word, read as the editor reads actors.txt."""
    types = {}
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").splitlines():
            line = raw.replace("\t", "  ").strip()
            if " " not in line:
                continue
            number, name = line.split(" ", 1)
            if not number.isdigit() or int(number) >= TYPES:
                continue
            category = name.strip().split(" ", 1)[0]
            if category not in CATEGORIES:
                sys.exit(f"unknown category {category!r} for type {number}")
            types[int(number)] = category
    return types


def draw_digit(image, ox, oy, digit, colour):
    for y, row in enumerate(DIGITS[digit]):
        for x, ch in enumerate(row):
            if ch == "#":
                image.putpixel((ox + x, oy + y), colour + (255,))


def main():
    types = read_catalogue(CATALOGUE)
    image = Image.new("RGBA", (128, 152), (0, 0, 0, 0))
    for t in range(TYPES):
        ox, oy = (t % 16) * 8, (t // 16) * 8
        if t in types:
            tile, ink = CATEGORIES[types[t]]
            for y in range(8):
                for x in range(8):
                    corner = x in (0, 7) and y in (0, 7)
                    if not corner:
                        image.putpixel((ox + x, oy + y), tile + (255,))
            text = f"{t % 100:02d}"
            draw_digit(image, ox + 0, oy + 1, text[0], ink)
            draw_digit(image, ox + 4, oy + 1, text[1], ink)
            for k in range(t // 100):
                image.putpixel((ox + 2 + 3 * k, oy + 7), ink + (255,))
        else:
            draw_digit(image, ox + 2, oy + 1, f"{t & 15:X}", OTHER[1])
    image.save(TARGET, optimize=True)
    print(f"wrote {os.path.normpath(TARGET)}: {len(types)} catalogued types")


if __name__ == "__main__":
    main()
