# Helpers of the real-window tests (sourced): an Xvfb of their own, window shots, and waits for
# the window to come to match a picture, each on a condition with a deadline. Needs $work.

# Starts Xvfb with a screen of SIZE (WxH) on a free display it picks itself, so parallel runs
# never collide; sets DISPLAY and xvfb (its process).
start_xvfb() {
  local fd_file="$work/display-$1"
  exec 3>"$fd_file"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >"$work/xvfb-$1.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 200); do [ -s "$fd_file" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -1 "$fd_file")
  unset SDL_VIDEODRIVER
}

shot() { import -window "${win:-root}" "$work/$1.png" 2>/dev/null; }
# Pixels of REGION that differ between a window shot and a reference (ref/NAME) by more than a
# tenth of the colour range.
differing() {
  convert "$work/$1.png" -crop "$3" +repage "$work/crop-a.png"
  convert "$work/$2.png" -crop "$3" +repage "$work/crop-b.png"
  compare -metric AE -fuzz 10% "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 | cut -d' ' -f1 || true
}
# Whether REGION of two shots agrees: at most $permille thousandths of its pixels differ (1, 0.1%,
# unless set). The window and the headless run draw alike to the pixel; a lever a few degrees round
# already moves 0.5%.
agrees() {
  local size=${3%%+*} n
  n=$(differing "$1" "$2" "$3")
  [[ $n =~ ^[0-9]+$ ]] && [ "$n" -le $(( ${size%x*} * ${size#*x} * ${permille:-1} / 1000 )) ]
}
# Shoots the window as NAME until REGION agrees with the shot WANT ("match"), no longer does
# ("change"), or stays as it is between two shots 0.3 s apart ("settle", WANT unused); the deadline
# is 300 shots. WANT is a reference as ref/NAME or an earlier window shot; to match, it may be
# several joined by "|", any of which will do.
wait_for() {
  local how=$1 name=$2 want=$3 region=$4 one
  if [ "$how" = settle ]; then want=$name-before && shot "$want"; fi
  for _ in $(seq 300); do
    if [ "$how" = settle ]; then sleep 0.3; fi
    shot "$name"
    if [ "$how" = match ]; then
      for one in ${want//|/ }; do agrees "$name" "$one" "$region" && return 0; done
    fi
    if [ "$how" = settle ]; then
      agrees "$name" "$want" "$region" && return 0
      cp "$work/$name.png" "$work/$want.png"
      continue
    fi
    if [ "$how" = change ] && ! agrees "$name" "$want" "$region"; then return 0; fi
    sleep 0.1
  done
  echo "$name: the window's $region did not $how ${want%%|*} ($(differing "$name" "${want%%|*}" "$region") pixels differ)" >&2
  return 1
}
