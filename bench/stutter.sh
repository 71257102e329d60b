#!/usr/bin/env bash
# Frames over budget through the menu side and a play-through of every gun at 1280x720
# (llvmpipe's own thread count), each from a cold start: no rasters kept from an earlier run, a
# fresh data folder. Every run starts at the start scene, as a player's does.
# Usage: bench/stutter.sh [build/salvo]
set -euo pipefail
salvo=${1:-build/salvo}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
report() { grep -E "worst whole frame|frames over|slow frame|first drawn" | sed 's/^bench: /  /'; }

# The menu side: start scene, loading, chooser, a free and an unlocked gun.
echo "start, menu and chooser:"
SALVO_RASTER_CACHE="$tmp/rasters-menu" "$salvo" --headless --size 1280x720 --seed 1 --data-dir "$tmp/data-menu" \
  --script "$here/menu_path.script" --bench 2>"$tmp/log-menu" | report

# Every gun the way a player reaches it: from the start scene through the chooser, stepping
# right to its position (a locked one unlocked by its free offer), then the pass of
# playthrough.script. The positions come from the program's own --help.
last=$("$salvo" --help | sed -n 's/.*--gun .*\[0 - \([0-9]*\)\].*/\1/p')
for p in $(seq 0 "${last:-12}"); do
  {
    printf 'frames 200\nkey return\nframes 20\nkey return\nframes 5\n'
    for _ in $(seq "$p"); do printf 'key right\nframes 15\n'; done
    [ "$p" -ge 6 ] && printf 'key return\nseconds 0.6\n'
    printf 'key return\nseconds 0.6\n'
    grep -v '^#' "$here/playthrough.script"
    printf 'key back\nframes 60\n'
  } >"$tmp/gun-$p.script"
  echo "gun position $p:"
  SALVO_RASTER_CACHE="$tmp/rasters-$p" "$salvo" --headless --size 1280x720 --seed 1 --data-dir "$tmp/data-$p" \
    --script "$tmp/gun-$p.script" --bench 2>"$tmp/log-$p" | report
done
