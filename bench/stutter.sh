#!/usr/bin/env bash
# Frames over budget through the menu side and a play-through of every gun at 1280x720
# (llvmpipe's own thread count), each from a cold start: no rasters kept from an earlier run, a
# fresh data folder.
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

# Every menu position the program accepts, read from its own --help.
last=$("$salvo" --help | sed -n 's/.*--gun .*\[0 - \([0-9]*\)\].*/\1/p')
for p in $(seq 0 "${last:-12}"); do
  echo "gun position $p:"
  SALVO_RASTER_CACHE="$tmp/rasters-$p" "$salvo" --headless --size 1280x720 --seed 1 --gun "$p" \
    --data-dir "$tmp/data-$p" --script "$here/playthrough.script" --bench 2>"$tmp/log-$p" | report
done
