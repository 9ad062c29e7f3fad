# Checks a GIF with giflib's own tools against NAME.dump: giftext must see
# the colour map and, image by image, pixels that composite to every frame;
# gif2rgb must show the last frame's colours.
import re
import struct
import subprocess
import sys
import tempfile

gif, dump = sys.argv[1], sys.argv[2]
with open(dump, "rb") as f:
    data = f.read()
count, = struct.unpack_from("<I", data, 0)
pos = 4
frames = []
for _ in range(count):
    w, h, n = struct.unpack_from("<III", data, pos)
    pos += 12
    table = struct.unpack_from(f"<{n}I", data, pos)
    pos += 4 * n
    frames.append((w, h, table, data[pos:pos + w * h]))
    pos += w * h

text = subprocess.run(["giftext", "-c", gif], capture_output=True, text=True, check=True).stdout
raw = subprocess.run(["giftext", "-r", gif], capture_output=True, check=True).stdout
problems = []
w, h, table, _ = frames[0]
screen = re.search(r"Screen Size - Width = (\d+), Height = (\d+)", text)
if (int(screen.group(1)), int(screen.group(2))) != (w, h):
    problems.append(f"screen {screen.groups()} vs {(w, h)}")
cmap = {int(i): (int(r, 16), int(g, 16), int(b, 16)) for i, r, g, b in
        re.findall(r"(\d+): ([0-9a-f]+)h ([0-9a-f]+)h ([0-9a-f]+)h", text)}
for i, c in enumerate(table[:256]):
    if cmap.get(i) != ((c >> 16) & 255, (c >> 8) & 255, c & 255):
        problems.append(f"colour {i}: giflib {cmap.get(i)} ours {c & 0xFFFFFF:06x}")
        break
for i in cmap:
    if i >= len(table) and cmap[i] != (0, 0, 0):
        problems.append(f"padding colour {i} is {cmap[i]}")
rects = [tuple(map(int, m)) for m in
         re.findall(r"Left = (\d+), Top = (\d+), Width = (\d+), Height = (\d+)", text)]
if len(rects) != count:
    problems.append(f"giflib sees {len(rects)} images, ours {count}")
canvas = bytearray(w * h)
at = 0
for k, (left, top, rw, rh) in enumerate(rects[:count]):
    for y in range(rh):
        for x in range(rw):
            canvas[(top + y) * w + left + x] = raw[at]
            at += 1
    if bytes(canvas) != frames[k][3]:
        problems.append(f"frame {k} composes differently in giflib")
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run(["gif2rgb", "-1", "-o", tmp + "/out.rgb", gif], check=True, capture_output=True)
    rgb = open(tmp + "/out.rgb", "rb").read()
last = frames[-1]
want = b"".join(bytes([(last[2][p] >> 16) & 255, (last[2][p] >> 8) & 255, last[2][p] & 255]) for p in last[3])
if rgb != want:
    problems.append("gif2rgb shows other colours")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
