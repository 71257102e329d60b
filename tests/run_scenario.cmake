# Runs one scenario script through the real program, headless.
# The script's first lines may say:  "# args: --gun 1 --date 2026-03-04",  "# exit: 1"  and
# "# stderr: REGEX" (what the program must say on stderr).
file(STRINGS ${SCRIPT} lines LIMIT_COUNT 5)
set(extra "")
set(want 0)
set(want_err "")
foreach(line ${lines})
  if(line MATCHES "^# args: (.*)$")
    separate_arguments(extra UNIX_COMMAND "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# exit: ([0-9]+)")
    set(want ${CMAKE_MATCH_1})
  elseif(line MATCHES "^# stderr: (.*)$")
    set(want_err "${CMAKE_MATCH_1}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The desktop's share saves its pictures in the run's own folder, never the user's.
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_PICTURES_DIR=${WORK}/Pictures
  ${SALVO} --headless --data-dir ${WORK} --script ${SCRIPT} ${extra}
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL want)
  message("${err}")
  message(FATAL_ERROR "scenario exited ${rc}, expected ${want}")
endif()
if(want_err AND NOT err MATCHES "${want_err}")
  message("${err}")
  message(FATAL_ERROR "stderr does not match: ${want_err}")
endif()
