#!/usr/bin/env bash
# The window from one run to the next and on displays that do not do as asked. With no window
# manager: the window carries the desktop entry's class; resized and moved from outside, the game
# follows; F11 covers the display; the next start comes back full screen, and F11 returns to the
# size and place it had, which the start after that keeps. Under a window manager that grants no
# size: a window asked larger than the screen, and a resize the manager refuses, leave the game
# laid out for the window it really has, where a click lands on what it shows; F11 stays windowed.
# Each layout is drawn first by a headless run at that size, and the window must come to match it.
# Usage: window_state_e2e.sh path/to/salvo path/to/refusing_wm DESKTOP_FILE WORK_DIR
set -euo pipefail
salvo=$1 refusing_wm=$2 desktop=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
cleanup() { kill "${game:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null || true; }
trap cleanup EXIT
source "$(dirname "$0")/window_lib.sh"
# A WxH layout as a crop region: all but the tool buttons on the right, which dim after a while.
# A window that took its size by a resize rasterises some pictures at other scales than a start at
# that size does, which moves up to 0.4% of the pixels by a shade; a layout made for another size
# moves a quarter of them or more.
layout() { local w=${1%x*} h=${1#*x}; echo "$(( w * 83 / 100 ))x$h+0+0"; }
permille=10

# The gun side at rest at each size the window takes, and the way back from it.
cat >"$work/reference.script" <<'SCRIPT'
frames 30
screenshot r1280.png
print btn_back:point
tap btn_back
frames 30
screenshot back1280.png
SCRIPT
mkdir -p "$work/ref"
for size in 960x540 1600x900; do
  printf 'frames 30\nscreenshot r%s.png\n' "${size%x*}" >"$work/ref-$size.script"
  (cd "$work/ref" && SDL_VIDEODRIVER=offscreen "$salvo" --headless --seed 1 --gun 0 --size "$size" \
     --data-dir "$work/ref-data-$size" --script "../ref-$size.script" >"$work/ref-$size.log" 2>&1) || { cat "$work/ref-$size.log" >&2; exit 1; }
done
(cd "$work/ref" && SDL_VIDEODRIVER=offscreen "$salvo" --headless --seed 1 --gun 0 --size 1280x720 \
   --data-dir "$work/ref-data" --script ../reference.script >"$work/reference.log" 2>&1) || { cat "$work/reference.log" >&2; exit 1; }

# "X,Y WxH" of the game's window as the server has it.
geometry() {
  xdotool getwindowgeometry "$win" | awk '/Position/ { split($2, p, ","); pos = p[1] "," p[2] } /Geometry/ { g = $2 } END { print pos, g }'
}
wait_geometry() {
  for _ in $(seq 300); do [ "$(geometry)" = "$1" ] && return 0; sleep 0.1; done
  echo "the window is at $(geometry), not $1" >&2
  return 1
}
start_game() {
  "$salvo" --seed 1 --gun 0 --data-dir "$work/data" "$@" >>"$work/game.log" 2>&1 &
  game=$!
  win=$(timeout 60 xdotool search --sync --name '^Salvo$' | head -1)
}
stop_game() {
  kill -TERM "$game"
  local status=0
  wait "$game" || status=$?
  game=
  [ "$status" -eq 143 ] || { echo "the game ended with $status, not 143" >&2; cat "$work/game.log" >&2; exit 1; }
}
f11() { xdotool key --window "$win" F11; }

start_xvfb 1600x900
start_game
wait_geometry "160,90 1280x720"
class=$(xprop -id "$win" WM_CLASS | sed 's/.*= "\([^"]*\)", "\([^"]*\)"/\2/')
wanted=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wanted" ] && [ "$class" = "$wanted" ] || { echo "window class \"$class\", the desktop entry says \"$wanted\"" >&2; exit 1; }
xdotool windowsize "$win" 960 540 windowmove "$win" 40 30
wait_geometry "40,30 960x540"
wait_for match resized ref/r960 "$(layout 960x540)"
f11
wait_geometry "0,0 1600x900"
wait_for match fullscreen ref/r1600 "$(layout 1600x900)"
stop_game

start_game
wait_geometry "0,0 1600x900"
wait_for match fullscreen-again ref/r1600 "$(layout 1600x900)"
f11
wait_geometry "40,30 960x540"
wait_for match windowed-again ref/r960 "$(layout 960x540)"
stop_game

start_game
wait_geometry "40,30 960x540"
stop_game
kill "$xvfb" && xvfb=

# A manager that fits the 1920x1080 window to the 1280x720 screen and refuses every resize after.
start_xvfb 1280x720
"$refusing_wm" >"$work/wm.log" 2>&1 &
wm=$!
for _ in $(seq 300); do grep -q running "$work/wm.log" && break; sleep 0.1; done
# The run stays up for the checks below: a script line runs at most an hour, so a day of them.
printf 'frames 30\nsize 1024x576\n' >"$work/refused.script"
for _ in $(seq 24); do echo 'frames 216000'; done >>"$work/refused.script"
start_game --size 1920x1080 --script "$work/refused.script"
wait_geometry "0,0 1280x720"
for _ in $(seq 300); do grep -q "could not be made 1024x576" "$work/game.log" && break; sleep 0.1; done
grep -q "could not be made 1024x576: it is 1280x720" "$work/game.log" || { cat "$work/game.log" >&2; exit 1; }
wait_for match refused ref/r1280 "$(layout 1280x720)"
# The back arrow where the 1280x720 layout has it (from the bottom-left) takes the click.
read -r x y < <(sed -n 's/^btn_back:point = \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$work/reference.log")
xdotool mousemove --window "$win" "$x" "$((720 - y))" click 1
wait_for match back ref/back1280 "$(layout 1280x720)"
stop_game
# F11 on a window smaller than the screen: the manager refuses to let it cover the screen.
start_game --size 960x540
wait_geometry "160,90 960x540"
f11
for _ in $(seq 300); do grep -q "full screen is not available" "$work/game.log" && break; sleep 0.1; done
grep -q "full screen is not available" "$work/game.log" || { cat "$work/game.log" >&2; exit 1; }
wait_geometry "160,90 960x540"
wait_for match still-windowed ref/r960 "$(layout 960x540)"
stop_game
if grep -q '^\[error\]' "$work/game.log"; then cat "$work/game.log" >&2; exit 1; fi
echo "window state run passed"
