# Compares what Pillow reads from each listed picture with NAME.dump, the
# indexed image as Krantel holds it (frames, sizes, colour table, indices).
import struct
import sys

from PIL import GifImagePlugin, Image

GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY

folder = sys.argv[1]
names = sys.argv[2:] or open(folder + "/manifest.txt").read().split()
problems = []


def read_dump(path):
    with open(path, "rb") as f:
        data = f.read()
    count, = struct.unpack_from("<I", data, 0)
    pos = 4
    frames = []
    for _ in range(count):
        w, h, n = struct.unpack_from("<III", data, pos)
        pos += 12
        table = list(struct.unpack_from(f"<{n}I", data, pos))
        pos += 4 * n
        pixels = data[pos:pos + w * h]
        pos += w * h
        frames.append((w, h, table, pixels))
    return frames


def rgb(c):
    return ((c >> 16) & 255, (c >> 8) & 255, c & 255)


def compare(name, k, im, frame, pillow_alpha):
    w, h, table, pixels = frame
    where = f"{name} frame {k}"
    if im.size != (w, h):
        problems.append(f"{where}: size {im.size} vs ours {(w, h)}")
        return
    data = list(im.getdata())
    if im.mode == "P":
        if data != list(pixels):
            bad = next(i for i in range(len(data)) if data[i] != pixels[i])
            problems.append(f"{where}: index {bad} Pillow {data[bad]} ours {pixels[bad]}")
            return
        pal = im.getpalette() or []
        entries = len(pal) // 3
        # Every entry both sides hold must agree, and every used index must exist in both.
        for i in range(min(entries, len(table))):
            if rgb(table[i]) != tuple(pal[3 * i:3 * i + 3]):
                problems.append(f"{where}: colour {i} Pillow {tuple(pal[3 * i:3 * i + 3])} ours {rgb(table[i])}")
                return
        if max(data, default=0) >= min(entries, len(table)) and entries:
            problems.append(f"{where}: index {max(data)} beyond a table ({entries} / {len(table)})")
    else:
        view = im.convert("RGB") if im.mode not in ("L", "1") else im
        for i, v in enumerate(view.getdata()):
            want = (v, v, v) if isinstance(v, int) else v
            if im.mode == "1":
                want = (255, 255, 255) if v else (0, 0, 0)
            got = rgb(table[pixels[i]]) if pixels[i] < len(table) else None
            if got != want:
                problems.append(f"{where}: pixel {i} Pillow {want} ours {got} (index {pixels[i]})")
                return
    for i, c in enumerate(table):
        want = pillow_alpha(i)
        if want is not None and (c >> 24) != want:
            problems.append(f"{where}: alpha of {i} Pillow {want} ours {c >> 24}")
            return


for name in names:
    frames = read_dump(f"{folder}/{name}.dump")
    im = Image.open(f"{folder}/{name}")
    count = getattr(im, "n_frames", 1)
    if count != len(frames):
        problems.append(f"{name}: Pillow sees {count} frames, ours {len(frames)}")
        continue
    for k in range(count):
        im.seek(k)
        im.load()
        trns = im.info.get("transparency") if im.format == "PNG" else None

        def alpha(i, trns=trns, fmt=im.format, mode=im.mode):
            if fmt != "PNG":
                return None if fmt == "GIF" else 255
            if isinstance(trns, bytes):
                return trns[i] if i < len(trns) else 255
            if isinstance(trns, int) and mode in ("L", "1", "P"):
                return 0 if i == trns else 255
            return 255

        compare(name, k, im, frames[k], alpha)

for p in problems:
    print(p)
print(f"checked {len(names)} pictures, {len(problems)} problems")
sys.exit(1 if problems else 0)
