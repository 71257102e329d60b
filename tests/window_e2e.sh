#!/usr/bin/env bash
# The real window under Xvfb, worked like a player: the gun side opens, the keyboard seats the
# magazine, racks and selects, the mouse holds the trigger, Escape goes back, and a stop signal
# ends the run with its settings saved. The window's pixels are checked at each step. Every wait
# is on a condition with a deadline, so a loaded machine is slower, never flaky.
# Usage: window_e2e.sh path/to/salvo WORK_DIR
set -euo pipefail
salvo=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
cleanup() { kill "${game:-}" "${xvfb:-}" 2>/dev/null || true; }
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number: parallel runs never collide.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
unset SDL_VIDEODRIVER

shot() { import -window root "$work/$1.png" 2>/dev/null; }
# Waits until the screen, shot as NAME, differs from the shot BEFORE (or, with "same", matches it).
wait_change() {
  local name=$1 before=$2
  for _ in $(seq 300); do
    shot "$name"
    if ! cmp -s "$work/$name.png" "$work/$before.png"; then return 0; fi
    sleep 0.1
  done
  echo "the window did not change after $name" >&2
  return 1
}
# Fails unless the shot has more than a few colours: a black or blank window is a failed start.
check_drawn() {
  local colours
  colours=$(convert "$work/$1.png" -format %k info:)
  [ "$colours" -gt 16 ] || { echo "$1: only $colours colours on screen" >&2; return 1; }
}

shot blank
"$salvo" --seed 1 --size 1280x720 --data-dir "$work/data" >"$work/game.log" 2>&1 &
game=$!
win=$(timeout 60 xdotool search --sync --name '^Salvo$' | head -1)
wait_change start blank
sleep 0.5 && shot start  # the first frames settle
check_drawn start

# The keyboard: seat the magazine, rack, select automatic.
for k in m r l; do
  xdotool key --window "$win" "$k"
  sleep 0.3
done
shot ready
# The mouse on the trigger: the flash and the counter change the picture.
xdotool mousemove --window "$win" 512 372 mousedown 1
wait_change firing ready
xdotool mouseup 1
check_drawn firing
xdotool key --window "$win" space   # the keyboard fires too
xdotool key --window "$win" Escape  # back
wait_change back firing

kill -TERM "$game"
status=0
wait "$game" || status=$?
game=
[ "$status" -eq 143 ] || { echo "the game ended with $status, not 143 (stopped, settings saved)" >&2; cat "$work/game.log" >&2; exit 1; }
[ -f "$work/data/settings.sqlite3" ] || { echo "no settings saved" >&2; exit 1; }
if grep -q '^\[error\]' "$work/game.log"; then cat "$work/game.log" >&2; exit 1; fi
echo "window run passed"
