#!/usr/bin/env bash
# The soak: 30 minutes of game time per gun (headless, fixed frame time), fired in long bursts and
# fed again between them, with live objects, sequences, resident memory and open files sampled
# every minute. A gun passes when, from the second sample on, objects and open files never go
# above their level at that sample, and memory grows by at most 1 MB over the second half of the
# run: a leak grows all along, while the allocator and the driver settle in one-off steps.
# Usage: bench/soak.sh [build/salvo] [minutes] [parallel runs]
set -euo pipefail
salvo=${1:-build/salvo}
minutes=${2:-30}
jobs=${3:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LP_NUM_THREADS=1

# Feed, rack, select once; then bursts of 20 s, each followed by a fresh feed (the spent one
# out, a full one in) and rack.
{
  echo "frames 30"; echo "key m 2"; echo "frames 40"; echo "key r 2"; echo "frames 40"; echo "key l 2"; echo "frames 20"
  for _ in $(seq $(( minutes * 60 / 25 + 1 ))); do
    echo "key space down"; echo "seconds 20"; echo "key space up"
    echo "key m"; echo "frames 60"; echo "key m"; echo "frames 60"; echo "key r 2"; echo "frames 30"
  done
} > "$tmp/soak.script"

last=$("$salvo" --help | sed -n 's/.*--gun .*\[0 - \([0-9]*\)\].*/\1/p')
run_gun() {
  local p=$1
  # 30 frames a second: the slowest rate the guns' rates of fire are held to.
  "$salvo" --headless --size 320x180 --seed 1 --fixed-dt 0.0333333 --gun "$p" --data-dir "$tmp/data-$p" \
    --frames $(( minutes * 60 * 30 )) --sample-every 60 --script "$tmp/soak.script" >"$tmp/out-$p" 2>"$tmp/log-$p" || true
}
for p in $(seq 0 "${last:-12}"); do
  run_gun "$p" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
done
wait

status=0
for p in $(seq 0 "${last:-12}"); do
  verdict=$(awk '
    /^sample:/ { n++; t=$2; o=$4; m=$8; f=$11
      if (n == 2) { o0=o; m0=m; f0=f; omax=o; mmax=m; fmax=f }
      if (n >= 2) { if (o>omax) omax=o; if (m>mmax) mmax=m; if (f>fmax) fmax=f }
      mem[n]=m }
    END {
      if (n < 3) { print "FAIL: only " n " samples"; exit }
      late = mmax - mem[int((n + 1) / 2)]
      ok = (omax <= o0 && fmax <= f0 && late <= 1024)
      printf "%s %d samples to %d s: objects %d..%d, memory %.1f..%.1f MB (+%.2f MB in the second half), files %d..%d\n",
        ok ? "ok  " : "FAIL", n, t, o0, omax, m0/1024, mmax/1024, late/1024, f0, fmax }' "$tmp/out-$p")
  echo "gun position $p: $verdict"
  [[ $verdict == ok* ]] || { status=1; grep -m3 '^\[error\]' "$tmp/log-$p" | sed 's/^/    /' || true; }
done
exit $status
