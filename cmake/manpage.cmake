# Writes the man page OUT from the program's own --help, so the two never disagree.
# cmake -DSALVO=path/to/salvo -DVERSION=x.y -DOUT=salvo.6 -P manpage.cmake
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
  elseif(in_options AND line MATCHES "^  +([^ ].*[^ ]) +  +([^ ].*)$")
    string(APPEND options ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_2}\n")
  elseif(in_options AND line MATCHES "^   +([^ ].*)$")
    string(APPEND options "${CMAKE_MATCH_1}\n")  # a description continued on the next line
  endif()
endforeach()
string(REPLACE "<semicolon>" ";" options "${options}")
if(options STREQUAL "")
  message(FATAL_ERROR "no options found in the output of ${SALVO} --help")
endif()

file(WRITE ${OUT} ".TH SALVO 6 \"\" \"salvo ${VERSION}\" \"Games\"
.SH NAME
salvo \\- a machine\\-gun firing simulator
.SH SYNOPSIS
.B salvo
[\\fIOPTIONS\\fR]
.SH DESCRIPTION
Pick a machine gun and work it like the real thing: seat the magazine or the belt, drag the
charging handle back, flip the selector and hold the trigger.
Mouse, touch, keyboard and gamepad all work it.
.SH OPTIONS
${options}.SH FILES
.TP
.I $XDG_DATA_HOME/salvo/settings.sqlite3
the settings (default folder \\fI~/.local/share/salvo\\fR; see \\fB\\-\\-data\\-dir\\fR)
.SH EXIT STATUS
0 when the run went well, 1 when a scenario script's expectation failed, 2 on bad input,
128 plus the signal's number when stopped by a signal.
")
