# Writes the man page OUT from the program's own --help, so the two never disagree.
# cmake -DSALVO=path/to/salvo -DVERSION=x.y -DDATE=YYYY-MM-DD -DOUT=salvo.6 -P manpage.cmake
execute_process(COMMAND ${SALVO} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SALVO} --help failed (${rc})")
endif()

# roff treats a leading dot or quote as a request and a backslash as an escape.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")

# Semicolons would split the lines below as list items; they come back at the end.
string(REPLACE ";" "<semicolon>" help "${help}")
set(options "")
set(in_options OFF)
string(REPLACE "\n" ";" lines "${help}")
foreach(line IN LISTS lines)
  if(line MATCHES "^Options:")
    set(in_options ON)
  elseif(in_options AND line MATCHES "^  ([^ ].*[^ ]) +  +([^ ].*)$")
    string(APPEND options ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_2}\n")
  elseif(in_options AND line MATCHES "^  ([^ ].*[^ ])$")
    string(APPEND options ".TP\n.B ${CMAKE_MATCH_1}\n")  # a long name: its description follows on the next line
  elseif(in_options AND line MATCHES "^   +([^ ].*)$")
    string(APPEND options "${CMAKE_MATCH_1}\n")  # a description continued on the next line
  endif()
endforeach()
string(REPLACE "<semicolon>" ";" options "${options}")
if(options STREQUAL "")
  message(FATAL_ERROR "no options found in the output of ${SALVO} --help")
endif()

file(WRITE ${OUT} ".TH SALVO 6 \"${DATE}\" \"salvo ${VERSION}\" \"Games\"
.SH NAME
salvo \\- a machine\\-gun firing simulator
.SH SYNOPSIS
.B salvo
[\\fIOPTIONS\\fR]
.SH DESCRIPTION
Pick a machine gun and work it like the real thing: seat the magazine or the belt, drag the
charging handle back, flip the selector and hold the trigger.
Mouse, touch, keyboard and gamepad all work it.
A plain run prints only warnings and errors to standard error, as
.BI [ level ] \" text\";
without a sound card it says once that sound is off.
The promotion banners are off unless
.B \\-\\-banner\\-url
or the
.I bannerUrl
setting names a server: without one no address is called.
.SH OPTIONS
${options}.SH CONTROLS
.SS Mouse and touch screen
Drag the charging handle back and let go, tap the magazine, swipe the selector and hold the
trigger. On a touch screen every finger works the part under it. The buttons down the right
edge work the same parts; the magnifier at the bottom right zooms in two steps, and while zoomed
the gun is dragged by its body.
.SS Keyboard
.TP
.B Space
hold to fire
.TP
.B R
rack the charging handle
.TP
.B M
seat or remove the magazine or the belt box
.TP
.BR L \" / \" K
move a three\\-position selector one step down or up; either flips a two\\-position lever
.TP
.B Z
zoom
.TP
.B X
mirror the view, or turn it back
.TP
.BR Left \" / \" Right
the previous or next weapon in the chooser
.TP
.B Enter
press the button the screen offers
.TP
.B Escape
back
.TP
.B F11
full screen, or back to the window (where no window manager runs the window covers the display)
.SS Gamepad
.B A
or the right trigger fires,
.B X
racks the handle,
.B Y
works the magazine,
.B B
and the D\\-pad move the selector, the right shoulder zooms, the left shoulder mirrors,
.B Back
is back; off the gun the D\\-pad moves the focus and
.B A
presses. A pad plugged in while the game runs works at once; one pulled out lets go of what it
held.
.SH ENVIRONMENT
.TP
.B SALVO_VERBOSE
1 prints the debug lines too, as
.B \\-\\-verbose
does.
.TP
.B XDG_DATA_HOME\\fR, \\fBXDG_CACHE_HOME
where the data and the cache folders below lie.
.SH FILES
.TP
.I $XDG_DATA_HOME/salvo/settings.sqlite3
the settings, the unlocked weapons, the lifetime shot count and the window's size, place and full
screen (default folder \\fI~/.local/share/salvo\\fR; \\fB\\-\\-data\\-dir\\fR names another)
.TP
.I $XDG_DATA_HOME/salvo/Com1.png\\fR, \\fICom2.png\\fR ...
the banner pictures, cached once a day when a banner server is named
.TP
.I $XDG_CACHE_HOME/salvo/rasters/
the game's pictures rasterised at the sizes the screen needs, kept for the next start (default
\\fI~/.cache/salvo/rasters\\fR); safe to delete
.TP
.I /usr/share/salvo/
the game's scenes, pictures, sounds and texts
.SH EXIT STATUS
.TP
.B 0
the run went well (also after \\fB\\-\\-help\\fR and \\fB\\-\\-version\\fR)
.TP
.B 1
an expectation of a scenario script failed
.TP
.B 2
bad input: an unknown or malformed flag, a missing or malformed script, a scene that cannot be
opened, no window, or a screenshot that could not be written
.TP
.B 128 + \\fIn\\fR
stopped by signal \\fIn\\fR (143 for SIGTERM), after saving the settings
")
