# Installs the build into PREFIX and runs the installed program from there, away from the build
# tree: it must find its own assets, and the desktop files must be where a desktop looks.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f bin/salvo share/salvo/scenes/main.json share/applications/org.salvo.Salvo.desktop
          share/metainfo/org.salvo.Salvo.metainfo.xml share/icons/hicolor/scalable/apps/org.salvo.Salvo.svg
          share/icons/hicolor/256x256/apps/org.salvo.Salvo.png share/man/man6/salvo.6)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ ${PREFIX}/share/man/man6/salvo.6 man)
if(NOT man MATCHES "\\\\-\\\\-headless" OR NOT man MATCHES "\\\\-\\\\-banner\\\\-url")
  message(FATAL_ERROR "the man page lacks the program's flags")
endif()
set(shot ${PREFIX}/shot.png)
execute_process(COMMAND ${PREFIX}/bin/salvo --headless --gun 1 --frames 30 --size 320x180
  --data-dir ${PREFIX}/data --screenshot ${shot}
  WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${shot})
  message(FATAL_ERROR "the installed program did not run (${rc}):\n${err}")
endif()
if(err MATCHES "\\[error\\]")
  message(FATAL_ERROR "the installed program logged errors:\n${err}")
endif()
