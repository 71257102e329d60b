#!/usr/bin/env bash
# The real window under Xvfb, worked like a player: the gun side opens, the keyboard seats the
# magazine, racks and selects, the mouse, the keyboard and a gamepad each fire, the gamepad goes
# back, and a stop signal ends the run with its settings saved. Then a second start goes from the
# start scene to a gun and back by the mouse alone, and a third walks the menus by the keyboard
# alone (the focus ring moves, Enter presses) and then lights up and clicks a button by the mouse.
# The window's pixels are held to what they should show: each state the keys and buttons make is
# drawn first by a headless run of the same program, and the window must come to match it in the
# region that state changes (the round counter, the gun) before the next key is sent. Every wait
# is on a condition with a deadline, so a loaded machine is slower, never flaky.
# Usage: window_e2e.sh path/to/salvo WORK_DIR
set -euo pipefail
salvo=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
cleanup() { kill "${game:-}" "${xvfb:-}" 2>/dev/null || true; }
trap cleanup EXIT

# Regions of the 1280x720 window, as ImageMagick crops.
counter=250x100+32+590   # the round counter, bottom left
gun=880x480+200+190      # the gun with its magazine, bolt and selector
title=240x60+520+10      # the gun's name

# The states the window must reach, drawn headless at the same size and seed.
cat >"$work/reference.script" <<'SCRIPT'
frames 30
screenshot start.png
print trigger:point
key m
frames 60
screenshot seated.png
key r 2
frames 60
key l
frames 30
screenshot selected.png
key space 20
frames 30
key m
frames 60
screenshot out.png
key m
frames 60
key r 2
frames 60
screenshot reloaded.png
key space down
seconds 7
key space up
frames 30
key m
frames 60
screenshot out-dry.png
key m
frames 60
key r 2
frames 60
screenshot reloaded-dry.png
SCRIPT
mkdir -p "$work/ref"
(cd "$work/ref" && SDL_VIDEODRIVER=offscreen "$salvo" --headless --seed 1 --gun 0 --size 1280x720 --data-dir "$work/ref-data" \
   --script ../reference.script >"$work/reference.log" 2>&1) || { cat "$work/reference.log" >&2; exit 1; }

# The window pixel (from the top-left) where the headless run that wrote LOG would press NAME.
point_in() { sed -n "s/^$2:point = \([0-9]*\) \([0-9]*\)$/\1 \2/p" "$1" | { read -r x y; echo "$x $((720 - y))"; }; }

source "$(dirname "$0")/window_lib.sh"
start_xvfb 1280x720

# The gamepad: lines written to this pipe press the program's virtual pad.
mkfifo "$work/pad"
exec 4<>"$work/pad"
pad() { echo "$1 $2" >&4; }

shot blank
"$salvo" --seed 1 --gun 0 --size 1280x720 --data-dir "$work/data" --virtual-gamepad <&4 >"$work/game.log" 2>&1 &
game=$!
win=$(timeout 60 xdotool search --sync --name '^Salvo$' | head -1)
wait_for match start ref/start "$counter"
wait_for match start-title ref/start "$title"

# The keyboard: seat the magazine; once the counter shows it, rack and select automatic. Racking
# leaves no mark on the gun, but the selector's gesture waits for the handle's, so the lever in
# place means both are done.
press() { xdotool keydown --window "$win" "$1" && sleep 0.1 && xdotool keyup --window "$win" "$1"; }
# Stops the running game as the desktop does (SIGTERM: settings saved, status 143) and checks it
# ended so and logged no error. stop_game LOG WHAT
stop_game() {
  kill -TERM "$game"
  local status=0
  wait "$game" || status=$?
  game=
  [ "$status" -eq 143 ] || { echo "$2 ended with $status, not 143 (stopped, settings saved)" >&2; cat "$1" >&2; exit 1; }
  if grep -q '^\[error\]' "$1"; then cat "$1" >&2; exit 1; fi
}
press m
wait_for match seated ref/seated "$counter"
press r
press l
wait_for match selected ref/selected "$gun"

# The mouse on the trigger, where the headless run would press it: the counter runs down, and
# stays once the button is up.
xdotool mousemove --window "$win" $(point_in "$work/reference.log" trigger) mousedown 1
wait_for change firing-mouse ref/selected "$counter"
xdotool mouseup 1
wait_for settle after-mouse - "$counter" || { echo "the counter still runs after the mouse let go" >&2; exit 1; }
# The keyboard fires too, and so does the gamepad's A, each from a fresh magazine: a trigger held
# until the window shows it fired runs as long as the shots take, and on a loaded machine that can
# empty the magazine. The counter then shows the round left in the chamber, or none on a dry gun:
# 1/50 or 0/50 with the magazine out, 51/50 or 50/50 with a fresh one in.
reload() {
  press m
  wait_for match "$1-out" "ref/out|ref/out-dry" "$counter"
  press m
  wait_for match "$1" "ref/reloaded|ref/reloaded-dry" "$counter"
  press r
}
reload reloaded-for-key
xdotool keydown --window "$win" space
wait_for change firing-key reloaded-for-key "$counter"
xdotool keyup --window "$win" space
reload reloaded-for-pad
pad a down
wait_for change firing-pad reloaded-for-pad "$counter"
pad a up
# The pad's Back leaves the gun side.
pad back down && sleep 0.2 && pad back up  # the pad is read once a frame
wait_for change back ref/start "$title"

stop_game "$work/game.log" "the game"
[ -f "$work/data/settings.sqlite3" ] || { echo "no settings saved" >&2; exit 1; }

# The menu side by the mouse alone: CONTINUE once the start scene has loaded, CHOOSE A GUN, the
# chooser's picture opens the gun, the gun side's arrow goes back to the chooser. A headless run
# of the same path draws each state and says where each button is (from the bottom-left).
cat >"$work/menu.script" <<'SCRIPT'
frames 200
screenshot ready.png
print btn_continue:point
tap btn_continue
frames 20
screenshot menu.png
print btn_weapons:point
tap btn_weapons
frames 5
screenshot chooser.png
print btn_Oruzje:point
tap btn_Oruzje
seconds 1
screenshot gun.png
print btn_back:point
tap btn_back
frames 20
screenshot back.png
SCRIPT
(cd "$work/ref" && SDL_VIDEODRIVER=offscreen "$salvo" --headless --seed 1 --size 1280x720 --data-dir "$work/ref-menu-data" \
   --script ../menu.script >"$work/menu-ref.log" 2>&1) || { cat "$work/menu-ref.log" >&2; exit 1; }
# The same for the menu run.
at() { point_in "$work/menu-ref.log" "$1"; }
# A W x H region centred on NAME.
around() { at "$1" | { read -r x y; echo "$2x$3+$((x - $2 / 2))+$((y - $3 / 2))"; }; }
click() { at "$1" | { read -r x y; xdotool mousemove --window "$win" "$x" "$y" click 1; }; }

"$salvo" --seed 1 --size 1280x720 --data-dir "$work/menu-data" >"$work/menu-game.log" 2>&1 &
game=$!
win=$(timeout 60 xdotool search --sync --name '^Salvo$' | head -1)
wait_for match ready ref/ready "$(around btn_continue 300 80)"
click btn_continue
wait_for match menu ref/menu "$(around btn_weapons 400 100)"
click btn_weapons
picture=$(around btn_Oruzje 600 280)
wait_for match chooser ref/chooser "$picture"
click btn_Oruzje
wait_for match gun ref/gun "$title"
wait_for match gun-body ref/gun "$gun"
click btn_back
# The mouse rests where it pressed, as in the headless run: what it lights up agrees too.
wait_for match back-to-chooser ref/back "$picture"
stop_game "$work/menu-game.log" "the menu run"

# The menus by the keyboard alone, then by the mouse: Enter continues, Down moves the focus ring
# to SETTINGS and Enter opens them, Escape closes them with the ring back on SETTINGS; Escape on
# the bare menu asks "Leave Salvo?" and Enter there presses the highlighted NO. Then the mouse
# resting on CHOOSE A GUN lights it up, and a click opens the chooser. A headless run of the same
# keys draws each state.
cat >"$work/keys.script" <<'SCRIPT'
frames 200
screenshot keys-ready.png
print btn_continue:point
key return
frames 20
screenshot keys-menu.png
print btn_menu_settings:point
print btn_weapons:point
key down
frames 3
screenshot keys-focus.png
key return
frames 10
screenshot keys-settings.png
print btn_settings_close:point
key back
frames 5
screenshot keys-closed.png
key back
frames 5
screenshot keys-exit.png
print btn_exit_no:point
key return
frames 5
screenshot keys-stayed.png
SCRIPT
(cd "$work/ref" && SDL_VIDEODRIVER=offscreen "$salvo" --headless --seed 1 --size 1280x720 --data-dir "$work/ref-keys-data" \
   --script ../keys.script >"$work/keys-ref.log" 2>&1) || { cat "$work/keys-ref.log" >&2; exit 1; }
at() { point_in "$work/keys-ref.log" "$1"; }
"$salvo" --seed 1 --size 1280x720 --data-dir "$work/keys-data" >"$work/keys-game.log" 2>&1 &
game=$!
win=$(timeout 60 xdotool search --sync --name '^Salvo$' | head -1)
# The pointer waits in a corner, over nothing, so only the keys light anything up.
xdotool mousemove --window "$win" 1270 710
settings_btn=$(around btn_menu_settings 300 90)
wait_for match keys-ready ref/keys-ready "$(around btn_continue 300 80)"
xdotool key --window "$win" Return
wait_for match keys-menu ref/keys-menu "$settings_btn"
xdotool key --window "$win" Down
wait_for match keys-focus ref/keys-focus "$settings_btn"
agrees keys-focus ref/keys-menu "$settings_btn" && { echo "Down drew no focus ring on SETTINGS" >&2; exit 1; }
xdotool key --window "$win" Return
wait_for match keys-settings ref/keys-settings "$(around btn_settings_close 400 100)"
xdotool key --window "$win" Escape
wait_for match keys-closed ref/keys-closed "$settings_btn"
xdotool key --window "$win" Escape
no_btn=$(around btn_exit_no 300 90)
wait_for match keys-exit ref/keys-exit "$no_btn"
xdotool key --window "$win" Return
wait_for match keys-stayed ref/keys-stayed "$settings_btn"
kill -0 "$game" || { echo "Enter on the highlighted NO ended the game" >&2; exit 1; }
# The mouse: resting on CHOOSE A GUN lights it up; a click opens the chooser.
choose=$(around btn_weapons 420 90)
shot before-hover
at btn_weapons | { read -r x y; xdotool mousemove --window "$win" "$x" "$y"; }
wait_for change hover before-hover "$choose"
at btn_weapons | { read -r x y; xdotool mousemove --window "$win" "$x" "$y" click 1; }
wait_for match chooser-by-mouse ref/chooser "$picture"
stop_game "$work/keys-game.log" "the keyboard run"
echo "window run passed"
