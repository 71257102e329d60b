# One direction between the folders under src/: a file may include headers of its own folder and
# of the folders listed before its own, never of one listed after it. Shared class-level state sits
# low (shared/) so that the parts of a gun can read each other's flags without including each other.
#   cmake -DROOT=<a src folder> -P check_layers.cmake
set(LAYERS engine shared core flow view firing handling gunscene promo app)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: pass -DROOT=<src folder>")
endif()

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
list(SORT files)
set(faults "")
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" folder ${file})
  list(FIND LAYERS ${folder} rank)
  if(rank EQUAL -1)
    string(APPEND faults "\n  ${file}: folder ${folder}/ is not in the layer table of tests/check_layers.cmake")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX MATCH "\"([^/\"]+)/" _ "${line}")
    if(NOT CMAKE_MATCH_1)
      continue()
    endif()
    list(FIND LAYERS ${CMAKE_MATCH_1} included)
    if(included GREATER rank)
      string(STRIP "${line}" line)
      string(APPEND faults "\n  ${file}: ${line} reaches up from ${folder}/ to ${CMAKE_MATCH_1}/")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN LAYERS " < " order)
  message(FATAL_ERROR "Includes against the folder order (${order}):${faults}")
endif()
