# The real window under Xvfb, driven by xdotool, when both are installed (install-deps adds them).
find_program(XVFB Xvfb)
find_program(XDOTOOL xdotool)
find_program(IMAGEMAGICK_IMPORT import)
if(XVFB AND XDOTOOL AND IMAGEMAGICK_IMPORT)
  add_test(NAME window.e2e COMMAND ${CMAKE_SOURCE_DIR}/tests/window_e2e.sh $<TARGET_FILE:salvo>
    ${CMAKE_BINARY_DIR}/window-runs/e2e)
  set_tests_properties(window.e2e PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null" TIMEOUT 300)
else()
  message(STATUS "Xvfb, xdotool or ImageMagick's import missing: the real-window test is left out")
endif()
