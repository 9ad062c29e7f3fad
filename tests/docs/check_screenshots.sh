#!/usr/bin/env bash
# The README's pictures never go stale: scripts/screenshots run afresh with
# the programs of this build gives the committed pictures pixel for pixel
# (decoded, so a different PNG encoder does not matter), and every picture
# of docs/screenshots/captions.txt is in the README with its caption.
# Prints nothing unless a check fails.
# Usage: check_screenshots.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$source/scripts/screenshots" --build "$build" --out "$work"
status=0
while IFS=$'\t' read -r name caption; do
  case "$name" in '#'* | '') continue ;; esac
  if ! /usr/bin/python3 - "$source/docs/screenshots/$name.png" "$work/$name.png" <<'PY'; then
import sys
from PIL import Image, ImageChops
committed, fresh = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
if committed.size != (800, 600) or fresh.size != (800, 600):
    sys.exit("%s: %s and %s, not 800x600" % (sys.argv[1], committed.size, fresh.size))
box = ImageChops.difference(committed, fresh).getbbox()
if box:
    sys.exit("%s differs from a fresh run in %s; run scripts/screenshots" % (sys.argv[1], box))
PY
    status=1
  fi
  grep -qF "(docs/screenshots/$name.png)" "$source/README.md" || { echo "README lacks $name.png"; status=1; }
  grep -qF "$caption" "$source/README.md" || { echo "README lacks the caption of $name: $caption"; status=1; }
done <"$source/docs/screenshots/captions.txt"
exit $status
