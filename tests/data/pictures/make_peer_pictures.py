# Writes pictures with Pillow and ImageMagick in every variant the indexed
# readers handle, checks that each really is that variant, and lists them
# in DIR/manifest.txt.
import random
import struct
import subprocess
import sys
import zlib

from PIL import Image

out = sys.argv[1]
rng = random.Random(1234)
names = []


def path(name):
    return out + "/" + name


def palette(n):
    return [rng.randrange(256) for _ in range(3 * n)]


def indexed(w, h, colours, mode="P"):
    im = Image.new(mode, (w, h))
    if mode == "P":
        im.putpalette(palette(colours))
    im.putdata([rng.randrange(colours) for _ in range(w * h)])
    return im


def noisy_rgb(im):
    return im.convert("RGB")


def png_header(name):
    with open(path(name), "rb") as f:
        data = f.read()
    assert data[12:16] == b"IHDR", name
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    return depth, ctype, interlace, b"tRNS" in data


def expect_png(name, depth, ctype, interlace, trns):
    got = png_header(name)
    assert got == (depth, ctype, interlace, trns), (name, got)
    names.append(name)


def bmp_header(name):
    with open(path(name), "rb") as f:
        data = f.read()
    size = struct.unpack("<I", data[14:18])[0]
    if size == 12:
        bits = struct.unpack("<H", data[24:26])[0]
        return size, bits, 0, 1
    width, height, planes, bits, compression = struct.unpack("<iiHHI", data[18:34])
    return size, bits, compression, -1 if height < 0 else 1


def expect_bmp(name, size, bits, compression, direction=1):
    got = bmp_header(name)
    assert got == (size, bits, compression, direction), (name, got)
    names.append(name)


def magick(*args):
    subprocess.run(["convert", *args], check=True)


# --- PNG by Pillow -------------------------------------------------------------
for bits, colours in ((8, 256), (4, 16), (2, 4), (1, 2)):
    im = indexed(13, 9, colours)
    im.save(path(f"pil_p{bits}.png"), bits=bits)
    expect_png(f"pil_p{bits}.png", bits, 3, 0, False)
im = indexed(17, 5, 200)
im.save(path("pil_p8_trns.png"), transparency=bytes(rng.randrange(256) for _ in range(77)))
expect_png("pil_p8_trns.png", 8, 3, 0, True)
im = indexed(7, 6, 16)
im.save(path("pil_p4_trns.png"), bits=4, transparency=bytes([0, 128, 255, 7]))
expect_png("pil_p4_trns.png", 4, 3, 0, True)
indexed(19, 4, 2, "1").save(path("pil_grey1.png"))
expect_png("pil_grey1.png", 1, 0, 0, False)
indexed(21, 8, 256, "L").save(path("pil_grey8.png"))
expect_png("pil_grey8.png", 8, 0, 0, False)
indexed(9, 9, 256, "L").save(path("pil_grey8_trns.png"), transparency=17)
expect_png("pil_grey8_trns.png", 8, 0, 0, True)

# --- PNG by ImageMagick: interlaced and not, palette and grey, 1 to 8 bits ------
for bits in (1, 2, 4, 8):
    colours = 1 << bits
    src = indexed(23, 19, colours)
    src.save(path(f"src_p{bits}.png"))
    # This ImageMagick picks the palette depth itself (it refuses most
    # png:bit-depth requests), so only the type and interlacing are asked for;
    # the hand-made files below cover every depth exactly.
    for interlace in (0, 1):
        name = f"im_p{bits}{'_i' if interlace else ''}.png"
        magick(path(f"src_p{bits}.png"), *(["-depth", "1"] if bits == 1 else []), "-define", "png:color-type=3",
               *(["-interlace", "PNG"] if interlace else ["-interlace", "none"]), path(name))
        depth, ctype, got_interlace, _ = png_header(name)
        assert ctype == 3 and got_interlace == interlace, (name, depth, ctype, got_interlace)
        names.append(name)
    levels = [round(i * 255 / (colours - 1)) for i in range(colours)]
    grey = Image.new("L", (29, 11))
    grey.putdata([levels[rng.randrange(colours)] for _ in range(29 * 11)])
    grey.save(path(f"src_g{bits}.png"))
    for interlace in (0, 1):
        name = f"im_g{bits}{'_i' if interlace else ''}.png"
        magick(path(f"src_g{bits}.png"), "-depth", str(bits),
               *(["-interlace", "PNG"] if interlace else ["-interlace", "none"]), path(name))
        expect_png(name, bits, 0, interlace, False)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def hand_png(name, w, h, depth, ctype, interlace, pixels, plte):
    """A PNG written from first principles, cycling through the five filters."""
    passes = [(0, 0, 8, 8), (0, 4, 8, 8), (4, 0, 8, 4), (0, 2, 4, 4), (2, 0, 4, 2), (0, 1, 2, 2), (1, 0, 2, 1)]
    raw = bytearray()
    count = 0
    for r0, c0, rs, cs in (passes if interlace else [(0, 0, 1, 1)]):
        prior = None
        for y in range(r0, h, rs):
            row = [pixels[y * w + x] for x in range(c0, w, cs)]
            if not row:
                continue
            packed = bytearray((len(row) * depth + 7) // 8)
            for i, v in enumerate(row):
                packed[i * depth // 8] |= v << (8 - depth - (i * depth) % 8)
            prior = prior or bytearray(len(packed))
            kind = count % 5
            count += 1
            raw.append(kind)
            for i in range(len(packed)):
                a = packed[i - 1] if i else 0
                b = prior[i]
                c = prior[i - 1] if i else 0
                if kind == 0:
                    pred = 0
                elif kind == 1:
                    pred = a
                elif kind == 2:
                    pred = b
                elif kind == 3:
                    pred = (a + b) // 2
                else:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                raw.append((packed[i] - pred) & 255)
            prior = packed
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, interlace))
    if plte:
        data += chunk(b"PLTE", bytes(plte))
    data += chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")
    with open(path(name), "wb") as f:
        f.write(data)
    expect_png(name, depth, ctype, interlace, False)


for bits, (w, h) in ((1, (23, 19)), (1, (1, 1)), (1, (9, 3)), (2, (13, 10)), (2, (5, 6)), (4, (11, 9)), (8, (6, 17))):
    twin = [rng.randrange(1 << bits) for _ in range(w * h)]
    twin_palette = palette(1 << bits)
    for interlace in (0, 1):
        hand_png(f"hand_p{bits}_{w}x{h}{'_i' if interlace else ''}.png", w, h, bits, 3, interlace, twin, twin_palette)
# Palette with per-entry alpha, interlaced.
rgba = Image.new("RGBA", (15, 12))
cols = [(rng.randrange(256), rng.randrange(256), rng.randrange(256), a) for a in (0, 255, 255, 255, 255, 255)]
rgba.putdata([cols[rng.randrange(len(cols))] for _ in range(15 * 12)])
rgba.save(path("src_rgba.png"))
magick(path("src_rgba.png"), "-interlace", "PNG", "PNG8:" + path("im_p8_trns_i.png"))
depth, ctype, interlace, trns = png_header("im_p8_trns_i.png")
assert ctype == 3 and interlace == 1 and trns, ("im_p8_trns_i.png", depth, ctype, interlace, trns)
names.append("im_p8_trns_i.png")

# --- BMP ----------------------------------------------------------------------
indexed(13, 7, 256).save(path("pil_8.bmp"))
expect_bmp("pil_8.bmp", 40, 8, 0)
indexed(21, 5, 2, "1").save(path("pil_1.bmp"))
expect_bmp("pil_1.bmp", 40, 1, 0)
indexed(11, 6, 16).save(path("src_16.png"))
magick(path("src_16.png"), "-type", "Palette", "BMP3:" + path("im_4.bmp"))
expect_bmp("im_4.bmp", 40, 4, 0)
indexed(27, 3, 2).save(path("src_2.png"))
magick(path("src_2.png"), "-type", "Palette", "BMP3:" + path("im_1.bmp"))
expect_bmp("im_1.bmp", 40, 1, 0)
# Runs for RLE8: blocks of one colour with some noise.
runs = Image.new("P", (40, 9))
runs.putpalette(palette(256))
runs.putdata([(x // 7 * 31 + y) % 256 if rng.random() < 0.8 else rng.randrange(256)
              for y in range(9) for x in range(40)])
runs.save(path("src_runs.png"))
magick(path("src_runs.png"), "-type", "Palette", "-compress", "RLE", "BMP3:" + path("im_rle8.bmp"))
expect_bmp("im_rle8.bmp", 40, 8, 1)
magick(path("src_runs.png"), "-type", "Palette", "BMP2:" + path("im_os2.bmp"))
expect_bmp("im_os2.bmp", 12, 8, 0)

# Top-down: Pillow's bottom-up file with the rows turned round.
with open(path("pil_8.bmp"), "rb") as f:
    data = bytearray(f.read())
offset = struct.unpack("<I", data[10:14])[0]
w, h = struct.unpack("<ii", data[18:26])
stride = (w + 3) // 4 * 4
rows = [data[offset + i * stride: offset + (i + 1) * stride] for i in range(h)]
data[22:26] = struct.pack("<i", -h)
data[offset:] = b"".join(reversed(rows))
with open(path("topdown_8.bmp"), "wb") as f:
    f.write(data)
expect_bmp("topdown_8.bmp", 40, 8, 0, -1)


# RLE4 by hand (nobody here writes it): runs and even literal runs per row.
def rle4_file(name, w, h, pal, rows_pixels):
    body = bytearray()
    for row in rows_pixels:  # bottom-up
        x = 0
        while x < w:
            if x + 4 <= w and len(set(row[x:x + 4])) > 1 and rng.random() < 0.5:
                body += bytes([0, 4, row[x] << 4 | row[x + 1], row[x + 2] << 4 | row[x + 3]])
                x += 4
                continue
            n = 1
            while x + n < w and n < 8 and row[x + n] == row[x]:
                n += 1
            body += bytes([n, row[x] << 4 | row[x]])
            x += n
        body += b"\0\0"
    body += b"\0\1"
    table = b"".join(bytes([pal[3 * i + 2], pal[3 * i + 1], pal[3 * i], 0]) for i in range(16))
    header = struct.pack("<iiHHIIiiII", w, h, 1, 4, 2, len(body), 0, 0, 16, 0)
    off = 14 + 40 + len(table)
    with open(path(name), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", off + len(body), 0, 0, off) + struct.pack("<I", 40) + header + table + body)
    expect_bmp(name, 40, 4, 2)


pal = palette(16)
rle_rows = [[(x // 3 + y) % 16 if rng.random() < 0.7 else rng.randrange(16) for x in range(19)] for y in range(6)]
rle4_file("hand_rle4.bmp", 19, 6, pal, rle_rows)

# --- GIF ------------------------------------------------------------------------
def gif_version(name):
    with open(path(name), "rb") as f:
        return f.read(6)


im = indexed(31, 23, 256)
im.save(path("pil_87a.gif"), interlace=False)
assert gif_version("pil_87a.gif") == b"GIF87a"
names.append("pil_87a.gif")
im.save(path("pil_87a_i.gif"))  # Pillow interlaces by default
names.append("pil_87a_i.gif")
indexed(20, 17, 16).save(path("pil_89a.gif"), comment=b"made by Pillow")
assert gif_version("pil_89a.gif") == b"GIF89a"
names.append("pil_89a.gif")

# An animation whose frames change in small areas (Pillow stores the changed boxes).
base = indexed(40, 30, 64)
frames = [base]
for k in range(5):
    f = frames[-1].copy()
    for _ in range(8):
        x, y = rng.randrange(36), rng.randrange(26)
        for dx in range(1 + k % 3):
            f.putpixel((x + dx, y), rng.randrange(64))
    frames.append(f)
frames[0].save(path("pil_anim.gif"), save_all=True, append_images=frames[1:], duration=50, loop=0)
names.append("pil_anim.gif")
# Frames with their own colour tables, each covering the whole picture.
own = [indexed(12, 10, 32) for _ in range(3)]
own[0].save(path("pil_local.gif"), save_all=True, append_images=own[1:], duration=80)
names.append("pil_local.gif")

# Enough random pixels to fill the 4096-entry code table many times over,
# so the encoders' own clear codes and code-size changes are read.
big = indexed(320, 232, 256)
big.save(path("pil_big.gif"), interlace=False)
names.append("pil_big.gif")
big.save(path("src_big.png"))
magick(path("src_big.png"), path("im_big.gif"))
names.append("im_big.gif")

magick(path("src_p8.png"), "GIF87:" + path("im_87a.gif"))
assert gif_version("im_87a.gif") == b"GIF87a"
names.append("im_87a.gif")
magick(path("src_p4.png"), "-interlace", "GIF", path("im_i.gif"))
names.append("im_i.gif")
for k, f in enumerate(frames[:4]):
    f.save(path(f"frame{k}.png"))
magick(*[path(f"frame{k}.png") for k in range(4)], path("im_anim.gif"))
names.append("im_anim.gif")

with open(path("manifest.txt"), "w") as f:
    f.write("\n".join(names) + "\n")
print(len(names), "pictures")
