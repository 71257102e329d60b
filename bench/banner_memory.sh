#!/usr/bin/env bash
# Peak memory and the worst frames while the menu's banner carousel downloads, caches and shows a
# picture, for pictures of several sizes served on loopback: a 64x32 one, the largest one the
# carousel accepts (1920x1080) and a 4096x4096 one (a 60 KB file that decodes to 64 MB). Each run
# starts cold at 1280x720 in a fresh data folder, goes from the start scene to the menu and stays
# there for three slide changes.
# Usage: bench/banner_memory.sh [build/salvo]
set -euo pipefail
salvo=${1:-build/salvo}
tmp=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null

cat >"$tmp/menu.script" <<'SCRIPT'
frames 200
key return
seconds 12
SCRIPT

# A free loopback port, then a server on it for the folder of the size being measured.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for size in 64x32 1920x1080 4096x4096; do
  mkdir -p "$tmp/$size"
  echo "hello" >"$tmp/$size/salvo.wide.play.txt"
  # A smooth gradient: 4096x4096 of it is a 60 KB file.
  convert -size "$size" 'gradient:#3060c0-#c06030' -depth 8 "PNG24:$tmp/$size/salvo.wide.play_1.png"
done

for size in 64x32 1920x1080 4096x4096; do
  python3 -m http.server "$port" --bind 127.0.0.1 -d "$tmp/$size" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 50); do python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break; sleep 0.1; done
  bytes=$(stat -c %s "$tmp/$size/salvo.wide.play_1.png")
  echo "banner picture $size ($bytes bytes):"
  "$salvo" --headless --size 1280x720 --seed 1 --date 2026-03-14 --data-dir "$tmp/data-$size" \
    --banner-url "http://127.0.0.1:$port" --script "$tmp/menu.script" --bench 2>"$tmp/log-$size" |
    grep -E "peak memory|worst whole frame|frames over|slow frame|texture uploads" | sed 's/^bench: /  /'
  grep -E "WWW Error|SAVE" "$tmp/log-$size" | sed 's/^/  log: /' | head -3
  kill "$server" && wait "$server" 2>/dev/null || true
  server=
done
