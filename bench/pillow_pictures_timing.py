# Times Pillow on the pictures that bench/pictures_bench.cpp uses (same
# formula), so the two can be compared. Run by hand:
#   /usr/bin/python3 bench/pillow_pictures_timing.py
import io
import time

from PIL import GifImagePlugin, Image

GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY
PALETTE = []
for i in range(256):
    c = ((i * 2654435761) & 0xFFFFFFFF) >> 8
    PALETTE += [(c >> 16) & 255, (c >> 8) & 255, c & 255]


def picture(w, h, frame=0):
    data = bytearray(w * h)
    for y in range(h):
        data[y * w:(y + 1) * w] = bytes((((x // 8) ^ (y // 8)) * 7 + (x * y) % 5 + (y // 3) % 4) & 255 for x in range(w))
    if frame > 0:
        bx, by = (frame * 3) % (w - 32), (frame * 2) % (h - 32)
        for y in range(by, by + 32):
            for x in range(bx, bx + 32):
                data[y * w + x] = 200 + (x + y) % 16
    im = Image.frombytes("P", (w, h), bytes(data))
    im.putpalette(PALETTE)
    return im


def timed(label, work, repeat):
    work()
    start = time.perf_counter()
    for _ in range(repeat):
        work()
    print(f"{label:22s} {(time.perf_counter() - start) / repeat * 1000:9.3f} ms")


def encode(im, fmt, **options):
    out = io.BytesIO()
    im.save(out, fmt, **options)
    return out.getvalue()


def decode(data, frames=False):
    im = Image.open(io.BytesIO(data))
    im.load()
    if frames:
        for k in range(1, im.n_frames):
            im.seek(k)
            im.load()


pic = picture(320, 232)
anim = [picture(320, 200, k) for k in range(100)]
png = encode(pic, "PNG")
bmp = encode(pic, "BMP")
gif = encode(pic, "GIF", interlace=False)
agif = encode(anim[0], "GIF", save_all=True, append_images=anim[1:], interlace=False)
print(f"sizes: png {len(png)}, bmp {len(bmp)}, gif {len(gif)}, animation {len(agif)} bytes")
timed("BM_PictureEncodePNG/0", lambda: encode(pic, "PNG"), 50)
timed("BM_PictureDecodePNG", lambda: decode(png), 50)
timed("BM_PictureEncodeBMP", lambda: encode(pic, "BMP"), 50)
timed("BM_PictureDecodeBMP", lambda: decode(bmp), 50)
timed("BM_PictureEncodeGIF", lambda: encode(pic, "GIF", interlace=False), 50)
timed("BM_PictureDecodeGIF/0", lambda: decode(gif), 50)
big = picture(2048, 2048)
big_gif = encode(big, "GIF", interlace=False)
timed("BM_PictureEncodePNG/2048", lambda: encode(big, "PNG"), 5)
timed("BM_PictureDecodeGIF/2048", lambda: decode(big_gif), 5)
timed("BM_PictureEncodeGIFAnimation", lambda: encode(anim[0], "GIF", save_all=True, append_images=anim[1:], interlace=False), 3)
timed("BM_PictureDecodeGIFAnimation", lambda: decode(agif, frames=True), 3)
