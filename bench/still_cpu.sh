#!/usr/bin/env bash
# CPU the real window takes on still screens and in a burst: the menu at rest, the weapon chooser,
# a gun at rest, and a gun firing, each as a share of one core (user + system time of every
# thread, from /proc/PID/stat, over a stretch of wall time). Runs under its own Xvfb at 1280x720
# on whatever GL the machine has (llvmpipe here).
# Usage: still_cpu.sh path/to/salvo [SECONDS per still screen, default 10]
set -euo pipefail
salvo=$(realpath "$1") seconds=${2:-10}
work=$(mktemp -d)
cleanup() { kill "${game:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# Where the buttons are, from a headless run of the same path (screen pixels from the bottom-left).
cat >"$work/points.script" <<'SCRIPT'
frames 200
print btn_continue:point
tap btn_continue
frames 20
print btn_weapons:point
tap btn_weapons
frames 5
print btn_Oruzje:point
SCRIPT
SDL_VIDEODRIVER=offscreen "$salvo" --headless --seed 1 --size 1280x720 --data-dir "$work/points-data" \
  --script "$work/points.script" >"$work/points.log" 2>&1
at() { sed -n "s/^$1:point = \([0-9]*\) \([0-9]*\)$/\1 \2/p" "$work/points.log" | { read -r x y; echo "$x $((720 - y))"; }; }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
unset SDL_VIDEODRIVER

ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
hz=$(getconf CLK_TCK)
# The share of one core the game takes over the next S seconds.
measure() {
  local before after
  before=$(ticks)
  sleep "$2"
  after=$(ticks)
  awk -v what="$1" -v t=$((after - before)) -v hz="$hz" -v s="$2" \
    'BEGIN { printf "cpu: %-16s %5.1f %% of one core over %s s\n", what, 100 * t / hz / s, s }'
}
open_window() {
  "$salvo" --seed 1 --size 1280x720 --bench "$@" >"$work/game.log" 2>&1 &
  game=$!
  opened=$(date +%s.%N)
  win=$(timeout 60 xdotool search --sync --name '^Salvo$' | head -1)
  xdotool windowfocus --sync "$win" 2>/dev/null || true
}
click() { at "$1" | { read -r x y; xdotool mousemove --window "$win" "$x" "$y" click 1; }; }
close_window() {
  kill -TERM "$game" && wait "$game" || true
  awk -v a="$opened" -v b="$(date +%s.%N)" 'BEGIN { printf "  the run lasted %.1f s\n", b - a }'
  grep "^bench: \(frames stepped\|frames drawn\|CPU\|undrawn\|frames [0-9]\)" "$work/game.log" | sed "s/^/  /" || true
  game=
}

# The menu side, reached as a player does: the loading screen's CONTINUE, then CHOOSE A GUN.
open_window --data-dir "$work/menu-data"
sleep 8
click btn_continue
sleep 3
measure "menu at rest" "$seconds"
click btn_weapons
sleep 3
measure "chooser" "$seconds"
click btn_Oruzje
sleep 3
measure "gun at rest" "$seconds"
close_window

# A burst: the first gun seated, racked, on automatic, the mouse held on the trigger for the
# fifty rounds of its belt (about five seconds).
open_window --gun 0 --data-dir "$work/gun-data"
sleep 5
for key in m r l; do xdotool keydown --window "$win" $key && sleep 0.1 && xdotool keyup --window "$win" $key && sleep 1; done
xdotool mousemove --window "$win" 512 372 mousedown 1
sleep 0.3
measure "burst" 4
xdotool mouseup 1
close_window
