# Pictures as painting programs save them (made with Pillow and ImageMagick,
# and BMP headers Pillow cannot write packed by hand), each with the indices
# an independent nearest-colour computation gives for it.
#   make_painter_pictures.py DIR PALETTE
# PALETTE holds the 16 game colours, one 0xRRGGBB a line. For each picture
# NAME the script writes NAME.expect: the indices for a sprite or tile
# import (alpha below 128: nearest + 16) and for a full-screen picture (no
# transparency), each followed by its count of inexact pixels. manifest.txt
# lists the pictures.
import struct
import subprocess
import sys

from PIL import Image

out, palette_file = sys.argv[1], sys.argv[2]
game = [int(line, 16) for line in open(palette_file) if line.strip()]


def distance(a, b):
    r1, g1, b1 = a
    r2, g2, b2 = (b >> 16) & 255, (b >> 8) & 255, b & 255
    return (1024 + r1 + r2) * (r1 - r2) ** 2 + 2048 * (g1 - g2) ** 2 + (1534 - r1 - r2) * (b1 - b2) ** 2


known = {}


def nearest(rgb):
    if rgb not in known:
        best = min(range(len(game)), key=lambda i: (distance(rgb, game[i]), i))
        known[rgb] = best, (rgb[0] << 16 | rgb[1] << 8 | rgb[2]) == game[best]
    return known[rgb]


def rgba_pixels(w, h):
    """Game colours, colours a little off them and far from them, and
    alpha from opaque to clear."""
    px = []
    for y in range(h):
        for x in range(w):
            c = game[(x // 8 + y // 8) % 16]
            r, g, b = (c >> 16) & 255, (c >> 8) & 255, c & 255
            k = (x * 7 + y * 13) % 5
            if k == 1:
                r, g, b = min(r + 9, 255), max(g - 5, 0), b
            elif k == 2:
                r, g, b = (x * 3) & 255, (y * 5) & 255, (x * y) & 255
            a = 255 if (x + y) % 9 else (0 if x % 2 else 127)
            px.append((r, g, b, a))
    return px


names = []


def expect(name, pixels):
    """pixels: (r, g, b, a) as the picture holds them."""
    sprite, screen = [], []
    inexact_sprite = inexact_screen = 0
    for r, g, b, a in pixels:
        i, exact = nearest((r, g, b))
        screen.append(i)
        inexact_screen += not exact
        if a < 128:
            sprite.append(i + 16)
        else:
            sprite.append(i)
            inexact_sprite += not exact
    with open(f"{out}/{name}.expect", "w") as f:
        f.write(" ".join(map(str, sprite)) + f"\n{inexact_sprite}\n")
        f.write(" ".join(map(str, screen)) + f"\n{inexact_screen}\n")
    names.append(name)


def magick(*args):
    subprocess.run(["convert", *args], check=True)


def bmp_with_header(path, w, h, header_size, bits, rows_bottom_up, pixel_bytes, masks=None, compression=0):
    """A true-colour BMP with the given info header size."""
    stride = (w * bits + 31) // 32 * 4
    data = b""
    order = range(h - 1, -1, -1) if rows_bottom_up else range(h)
    for y in order:
        row = b"".join(pixel_bytes(x, y) for x in range(w))
        data += row + b"\0" * (stride - len(row))
    header = struct.pack("<iiHHIIiiII", w, h if rows_bottom_up else -h, 1, bits, compression, len(data), 2835, 2835,
                         0, 0)
    if header_size > 40:
        m = masks or (0, 0, 0, 0)
        header += struct.pack("<IIII", *m)
    header = (header + b"\0" * header_size)[: header_size - 4]
    extra = b""
    if header_size == 40 and masks:
        extra = struct.pack("<III", *masks[:3])
    offset = 14 + header_size + len(extra)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset))
        f.write(struct.pack("<I", header_size) + header + extra + data)


for w, h in ((320, 232), (320, 200)):
    tag = f"{w}x{h}"
    px = rgba_pixels(w, h)
    opaque = [(r, g, b, 255) for r, g, b, a in px]
    rgba = Image.new("RGBA", (w, h))
    rgba.putdata(px)
    rgb = rgba.convert("RGB")
    rgb.save(f"{out}/rgb_{tag}.png")
    expect(f"rgb_{tag}.png", opaque)
    rgba.save(f"{out}/rgba_{tag}.png")
    expect(f"rgba_{tag}.png", px)
    grey = rgb.convert("L")
    grey.save(f"{out}/grey_{tag}.png")
    expect(f"grey_{tag}.png", [(v, v, v, 255) for v in grey.getdata()])
    grey_alpha = Image.merge("LA", (grey, rgba.getchannel("A")))
    grey_alpha.save(f"{out}/greyalpha_{tag}.png")
    expect(f"greyalpha_{tag}.png", [(v, v, v, a) for v, a in grey_alpha.getdata()])
    # 16 bits a channel: each 8-bit value v stored as v * 257, so the high byte is v.
    magick(f"{out}/rgb_{tag}.png", "-depth", "16", f"PNG48:{out}/rgb16_{tag}.png")
    expect(f"rgb16_{tag}.png", opaque)
    magick(f"{out}/rgba_{tag}.png", "-depth", "16", f"PNG64:{out}/rgba16_{tag}.png")
    expect(f"rgba16_{tag}.png", px)
    # BMP as ImageMagick writes it: 40-byte (BMP3) and 124-byte headers, 24-bit.
    magick(f"{out}/rgb_{tag}.png", f"BMP3:{out}/bmp40_{tag}.bmp")
    expect(f"bmp40_{tag}.bmp", opaque)
    magick(f"{out}/grey_{tag}.png", "-depth", "16", f"{out}/grey16_{tag}.png")
    expect(f"grey16_{tag}.png", [(v, v, v, 255) for v in grey.getdata()])
    magick(f"{out}/rgba_{tag}.png", f"BMP:{out}/bmp124alpha_{tag}.bmp")
    expect(f"bmp124alpha_{tag}.bmp", px)
    # An 8-bit BMP with a 124-byte header and a palette of its own.
    quantized = rgb.quantize(colors=200, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    quantized.save(f"{out}/src_p_{tag}.png")
    magick(f"{out}/src_p_{tag}.png", "-type", "Palette", f"BMP:{out}/bmp124rle8_{tag}.bmp")
    magick(f"{out}/src_p_{tag}.png", "-type", "Palette", "-compress", "None", f"BMP:{out}/bmp124p8_{tag}.bmp")
    qrgb = quantized.convert("RGB")
    expect(f"bmp124rle8_{tag}.bmp", [(r, g, b, 255) for r, g, b in qrgb.getdata()])
    expect(f"bmp124p8_{tag}.bmp", [(r, g, b, 255) for r, g, b in qrgb.getdata()])
    expect(f"src_p_{tag}.png", [(r, g, b, 255) for r, g, b in qrgb.getdata()])
    # Headers Pillow and ImageMagick do not write, packed by hand: 52 and 56
    # bytes with bit fields, 32 bits, top-down.
    masks = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)

    def bgra(x, y):
        r, g, b, a = px[y * w + x]
        return bytes((b, g, r, a))

    def bgr(x, y):
        r, g, b, _ = px[y * w + x]
        return bytes((b, g, r))

    bmp_with_header(f"{out}/bmp52_{tag}.bmp", w, h, 52, 32, True, bgra, masks[:3] + (0,), compression=3)
    expect(f"bmp52_{tag}.bmp", opaque)
    bmp_with_header(f"{out}/bmp56_{tag}.bmp", w, h, 56, 32, False, bgra, masks, compression=3)
    expect(f"bmp56_{tag}.bmp", px)
    bmp_with_header(f"{out}/bmp108_{tag}.bmp", w, h, 108, 32, False, bgra, masks, compression=3)
    expect(f"bmp108_{tag}.bmp", px)
    bmp_with_header(f"{out}/topdown24_{tag}.bmp", w, h, 40, 24, False, bgr)
    expect(f"topdown24_{tag}.bmp", opaque)
    # 16-bit 5-6-5 bit fields: the test's colours are what 5 and 6 bits keep.
    def rgb565(x, y):
        r, g, b, _ = px[y * w + x]
        return struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))

    def widen(v, bits):
        v >>= 8 - bits
        out_v, have = 0, 0
        while have < 8:
            out_v, have = (out_v << bits) | v, have + bits
        return out_v >> (have - 8)

    bmp_with_header(f"{out}/bmp565_{tag}.bmp", w, h, 40, 16, True, rgb565, (0xF800, 0x07E0, 0x001F, 0), compression=3)
    expect(f"bmp565_{tag}.bmp", [(widen(r, 5), widen(g, 6), widen(b, 5), 255) for r, g, b, _ in px])

with open(f"{out}/manifest.txt", "w") as f:
    f.write("\n".join(names) + "\n")
