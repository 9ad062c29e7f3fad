#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there:
# the desktop entry, the AppStream file and the manual pages pass their
# validators; the installed krantel-cli runs, and every command of its --help
# stands in its manual page; the completion completes from the same table;
# the installed editor, started headless with a home of its own and no
# Krantel.ini in its working folder, keeps settings, log and the demo game
# folder in the user's folders. Prints nothing unless a check fails.
# Usage: check_install.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

for f in bin/krantel bin/krantel-cli bin/krantel-replay bin/renvox share/applications/krantel.desktop \
  share/krantel/layout share/bash-completion/completions/krantel-cli share/man/man1/krantel.1 \
  share/man/man1/krantel-cli.1 share/man/man1/renvox.1; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/krantel.png
  if [ ! -f "$icon" ]; then fail "no ${size}x${size} icon"; continue; fi
  got=$(/usr/bin/python3 -c 'import sys; from PIL import Image; print("%dx%d" % Image.open(sys.argv[1]).size)' "$icon")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

desktop-file-validate "$prefix/share/applications/krantel.desktop" >"$work/out" 2>&1 || fail "desktop entry: $(cat "$work/out")"
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" >"$work/out" 2>&1 || fail "AppStream file: $(cat "$work/out")"
grep -q "<image>.*/screenshots/main-menu.png</image>" "$metainfo" || fail "the AppStream file shows no screenshots"
for page in krantel krantel-cli renvox; do
  # man reports roff warnings on stderr, the page itself on stdout.
  LC_ALL=C.UTF-8 MANWIDTH=400 man --warnings -l "$prefix/share/man/man1/$page.1" >"$work/$page.txt" 2>"$work/out" ||
    fail "man $page failed"
  [ ! -s "$work/out" ] || fail "man $page warns: $(cat "$work/out")"
done

# Every command line of --help, in the page (tabs and runs of blanks as one).
"$prefix/bin/krantel-cli" --help >"$work/help" || fail "the installed krantel-cli --help failed"
page=$(tr -s ' \t' ' ' <"$work/krantel-cli.txt")
commands=0
while read -r usage; do
  commands=$((commands + 1))
  case "$page" in
    *"$usage"*) ;;
    *) fail "'$usage' of --help is not in the manual page" ;;
  esac
done < <(grep -o 'krantel-cli [a-z0-9]\+\( [a-z][a-z0-9-]*\)\?' "$work/help" | sort -u)
[ "$commands" -gt 10 ] || fail "--help listed only $commands commands"
for option in $(grep -o -- '--[a-z][a-z-]*' "$work/help" | sort -u); do
  case "$page" in
    *"$option"*) ;;
    *) fail "option $option of --help is not in the manual page" ;;
  esac
done

# The completion: words typed so far -> what it must offer.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _krantel_cli; printf "%s\n" "${COMPREPLY[@]}"' \
    complete "$prefix/share/bash-completion/completions/krantel-cli" "$@"
}
while IFS='|' read -r words expected; do
  read -r -a argv <<<"$words"
  [ "${words: -1}" = " " ] && argv+=("")
  got=$(cd "$work" && complete_words "${argv[@]}" | sort | tr '\n' ' ')
  [ "$got" = "$expected " ] || fail "completing '$words' gave '$got', not '$expected'"
done <<'CASES'
krantel-cli lev|level
krantel-cli --log x le|level
krantel-cli level sc|scan
krantel-cli level scan L1.MNI --st|--strict
krantel-cli level mapshot a b --ga|--game
krantel-cli demo --|--help
krantel-cli demo inst|install.log
krantel-cli imf rate a b --fr|--from
krantel-cli imf info a --ra|--rate
CASES

# The installed editor, headless: the folder requester is cancelled, the demo
# offer taken, and the main menu ends it.
home=$work/home
mkdir -p "$home" "$work/cwd"
cat >"$work/first-start.replay" <<'SCRIPT'
answer-dir cancel
wait 1
key Left
key Return
wait 1
shot menu
key Up
key Return
SCRIPT
(cd "$work/cwd" && env -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$home" XDG_DATA_HOME="$home/data" \
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/bin/krantel-replay" "$work/first-start.replay" \
  --shots "$work/shots" >"$work/replay.log" 2>&1) || fail "the installed editor failed: $(cat "$work/replay.log")"
ini=$home/.config/krantel/Krantel.ini
[ -f "$ini" ] || fail "no settings in ~/.config/krantel: $(cat "$work/replay.log")"
grep -q "^dir *= *$home/data/krantel/demo/" "$ini" 2>/dev/null || fail "the settings do not name the demo game folder"
grep -q "^path *= *$prefix/bin/renvox" "$ini" 2>/dev/null || fail "the settings do not name the installed renvox"
grep -q "Opened the demo game folder" "$home/.local/state/krantel/log.txt" 2>/dev/null ||
  fail "no log in ~/.local/state/krantel"
[ -f "$home/data/krantel/demo/NUKEM2.CMP" ] || fail "no demo game folder in the data folder"
[ -f "$work/shots/menu.png" ] || fail "the main menu was not reached"
[ -z "$(ls -A "$work/cwd")" ] || fail "the working folder got files: $(ls -A "$work/cwd")"

# A Krantel.ini in the working folder still wins, and the log goes beside it.
printf '[GAME]\r\ndir = %s/\r\n[DOSBOX]\r\npath = *NONE*\r\n' "$home/data/krantel/demo" >"$work/cwd/Krantel.ini"
printf 'wait 1\nkey Up\nkey Return\n' >"$work/quit.replay"
(cd "$work/cwd" && HOME="$home" XDG_CONFIG_HOME="$home/elsewhere" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$prefix/bin/krantel-replay" "$work/quit.replay" >"$work/replay2.log" 2>&1) || fail "the second start failed"
[ ! -e "$home/elsewhere" ] || fail "a working folder's Krantel.ini did not win"
[ -f "$work/cwd/log.txt" ] || fail "the log is not beside the working folder's Krantel.ini"

[ "$failures" -eq 0 ] || exit 1
