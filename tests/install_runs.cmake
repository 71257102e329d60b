# Installs the build into PREFIX and runs the installed program from there, away from the build
# tree: it must find its own assets, and the desktop files must be where a desktop looks.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f games/salvo share/salvo/scenes/main.json share/applications/org.salvo.Salvo.desktop
          share/metainfo/org.salvo.Salvo.metainfo.xml share/icons/hicolor/scalable/apps/org.salvo.Salvo.svg
          share/icons/hicolor/256x256/apps/org.salvo.Salvo.png share/man/man6/salvo.6.gz
          share/doc/salvo/copyright share/doc/salvo/changelog.Debian.gz)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# The font is the system's, linked to rather than copied.
if(NOT IS_SYMLINK ${PREFIX}/share/salvo/fonts/DejaVuSans.ttf)
  message(FATAL_ERROR "the font is not a link to the system's")
endif()
# The desktop entry starts the program where this install put it.
file(STRINGS ${PREFIX}/share/applications/org.salvo.Salvo.desktop exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=${PREFIX}/games/salvo")
  message(FATAL_ERROR "the desktop entry says \"${exec}\", the program is ${PREFIX}/games/salvo")
endif()
execute_process(COMMAND gzip -dc ${PREFIX}/share/man/man6/salvo.6.gz OUTPUT_VARIABLE man RESULT_VARIABLE rc)
foreach(part "\\\\-\\\\-headless" "\\\\-\\\\-banner\\\\-url" "\n\\.SH CONTROLS\n" "\n\\.SH FILES\n" "\n\\.SH EXIT STATUS\n")
  if(NOT rc EQUAL 0 OR NOT man MATCHES "${part}")
    message(FATAL_ERROR "the man page lacks ${part}")
  endif()
endforeach()
# Each flag is an entry of its own: one that --help wraps onto two lines is not run into the one before.
if(NOT man MATCHES "\n\\.B \\\\-\\\\-sample\\\\-every[^\n]*\n")
  message(FATAL_ERROR "--sample-every has no entry of its own in the man page")
endif()
set(shot ${PREFIX}/shot.png)
execute_process(COMMAND ${PREFIX}/games/salvo --headless --gun 1 --frames 30 --size 320x180
  --data-dir ${PREFIX}/data --screenshot ${shot}
  WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${shot})
  message(FATAL_ERROR "the installed program did not run (${rc}):\n${err}")
endif()
if(err MATCHES "\\[error\\]")
  message(FATAL_ERROR "the installed program logged errors:\n${err}")
endif()
