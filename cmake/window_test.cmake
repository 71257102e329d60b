# The real window under Xvfb, driven by xdotool, when both are installed (install-deps adds them).
find_program(XVFB Xvfb)
find_program(XDOTOOL xdotool)
find_program(IMAGEMAGICK_IMPORT import)
if(XVFB AND XDOTOOL AND IMAGEMAGICK_IMPORT)
  add_test(NAME window.e2e COMMAND ${CMAKE_SOURCE_DIR}/tests/window_e2e.sh $<TARGET_FILE:salvo>
    ${CMAKE_BINARY_DIR}/window-runs/e2e)
  set_tests_properties(window.e2e PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null" TIMEOUT 300)
  # The window's size, place and full screen kept across runs, F11 with no window manager, and
  # the layout under a window manager that grants no size.
  pkg_check_modules(X11 IMPORTED_TARGET x11)
  if(X11_FOUND)
    add_executable(refusing_wm ${CMAKE_SOURCE_DIR}/tests/support/refusing_wm.cc)
    target_link_libraries(refusing_wm PRIVATE PkgConfig::X11)
    add_test(NAME window.state COMMAND ${CMAKE_SOURCE_DIR}/tests/window_state_e2e.sh $<TARGET_FILE:salvo>
      $<TARGET_FILE:refusing_wm> ${CMAKE_SOURCE_DIR}/packaging/org.salvo.Salvo.desktop ${CMAKE_BINARY_DIR}/window-runs/state)
    set_tests_properties(window.state PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null" TIMEOUT 300)
  endif()
else()
  message(STATUS "Xvfb, xdotool or ImageMagick's import missing: the real-window test is left out")
endif()
