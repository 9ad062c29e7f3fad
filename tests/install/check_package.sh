#!/usr/bin/env bash
# Builds the Debian package with cpack, checks that its dependencies came
# from the programs (dpkg-shlibdeps), unpacks it into a throw-away root and
# runs the batch commands from there: the demo game folder and a level scan
# of its level. Prints nothing unless a check fails.
# Usage: check_package.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/krantel_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng16 zlib1g libc6 libstdc++6; do
  case "$depends" in
    *"$library"*) ;;
    *) fail "Depends lacks $library: $depends" ;;
  esac
done
[ "$(dpkg-deb -f "$deb" Package)" = krantel ] || fail "the package is not named krantel"

root=$work/root
dpkg -x "$deb" "$root"
for f in usr/bin/krantel usr/bin/krantel-cli usr/bin/renvox usr/share/applications/krantel.desktop \
  usr/share/man/man1/krantel-cli.1 usr/share/icons/hicolor/256x256/apps/krantel.png; do
  [ -f "$root/$f" ] || fail "$f is not in the package"
done
# Stripped: a package of the debug build would be many times larger.
file -L "$root/usr/bin/krantel" | grep -q "not stripped" && fail "the programs are not stripped"

cli=$root/usr/bin/krantel-cli
(cd "$work" && "$cli" demo "$work/demo" >"$work/demo.log" 2>&1) || fail "krantel-cli demo: $(cat "$work/demo.log")"
(cd "$work" && "$cli" level scan "$work/demo/L1.MNI" --game "$work/demo" >"$work/scan.log" 2>&1) ||
  fail "krantel-cli level scan: $(cat "$work/scan.log")"
grep -q "^Found 0 ERRORS" "$work/scan.log" || fail "the level scan printed no check: $(cat "$work/scan.log")"
"$root/usr/bin/renvox" >"$work/renvox.log" 2>&1 || fail "renvox did not start"
grep -q "Usage: RENVOX" "$work/renvox.log" || fail "renvox printed no usage"

[ "$failures" -eq 0 ] || exit 1
