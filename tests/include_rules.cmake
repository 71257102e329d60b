# The engine's public surface, checked on every test run: cmake -DSOURCE=<tree> -P include_rules.cmake
#
#   * Game code and the tests outside tests/engine include engine headers only from src/engine/
#     itself; engine/internal/ and engine/platform/ are the engine's own. The desktop app is the
#     one place that picks the platform backend, so it may open the backend's front doors.
#   * Neither game code nor a public engine header includes SDL, OpenAL, SQLite, curl or the JSON
#     parser, so no game file sees them even through an engine header.
#   * Tests may read data files with the JSON parser, and so may the gun kit's field lister, which
#     writes JSON; otherwise it is held to game code's rules. bench/ measures the bare platform and
#     is free.
#     tests/data/include_rules is a tree that breaks each rule once, to show the check catches it.
set(game_dirs src/shared src/core src/flow src/gunscene src/firing src/handling src/view src/promo src/app)
set(backend_front engine/platform/window.h engine/platform/renderer.h engine/platform/rumble.h
  engine/platform/stop_signals.h engine/platform/main_loop.h)
set(platform_libs "^(SDL|AL/|sqlite3|curl/)")
set(json_lib "^nlohmann/")

set(violations "")

# Appends "file: #include x (why)" to `violations` for every include of `file` the rules refuse.
function(check_file file rel allow_front allow_json)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" inc "${line}")
    set(why "")
    if(inc MATCHES "^engine/(internal|platform)/")
      list(FIND backend_front "${inc}" front)
      if(NOT (allow_front AND front GREATER -1))
        set(why "engine internals")
      endif()
    elseif(inc MATCHES "${platform_libs}")
      set(why "a platform library")
    elseif(inc MATCHES "${json_lib}" AND NOT allow_json)
      set(why "the JSON parser stays inside the engine")
    endif()
    if(why)
      string(APPEND violations "${rel}: #include ${inc} (${why})\n")
    endif()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

foreach(dir IN LISTS game_dirs)
  file(GLOB_RECURSE files ${SOURCE}/${dir}/*.h ${SOURCE}/${dir}/*.cpp)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${SOURCE} ${f})
    set(front OFF)
    if(dir STREQUAL "src/app")
      set(front ON)
    endif()
    check_file(${f} ${rel} ${front} OFF)
  endforeach()
endforeach()

file(GLOB_RECURSE kit_files ${SOURCE}/tools/kit/*.h ${SOURCE}/tools/kit/*.cpp)
foreach(f IN LISTS kit_files)
  file(RELATIVE_PATH rel ${SOURCE} ${f})
  check_file(${f} ${rel} OFF ON)
endforeach()

file(GLOB public_headers ${SOURCE}/src/engine/*.h)
foreach(f IN LISTS public_headers)
  file(RELATIVE_PATH rel ${SOURCE} ${f})
  check_file(${f} ${rel} OFF OFF)
endforeach()

file(GLOB_RECURSE test_files ${SOURCE}/tests/*.h ${SOURCE}/tests/*.cpp)
foreach(f IN LISTS test_files)
  file(RELATIVE_PATH rel ${SOURCE} ${f})
  if(NOT rel MATCHES "^tests/(engine|data)/")
    check_file(${f} ${rel} OFF ON)
  endif()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that reach past the engine's public headers:\n${violations}")
endif()
list(LENGTH public_headers n)
message(STATUS "Include rules hold (${n} public engine headers)")
