# `salvo --files-used` after one frame lists what the start scene's first frame reads, which the
# browser build sends before the game starts: the start scene, its font and pictures, and not
# the menu's scene, which loads behind the loading bar.
#   cmake -DSALVO=path/to/salvo -DWORK=dir -P files_used.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${SALVO} --headless --frames 1 --data-dir ${WORK}/data --files-used ${WORK}/files.txt
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "salvo --files-used ended with status ${status}")
endif()
file(STRINGS ${WORK}/files.txt files)
foreach(wanted scenes/start.json fonts/DejaVuSans.ttf sprites/ui/slider_fill.svg Languages/local_en)
  if(NOT wanted IN_LIST files)
    message(FATAL_ERROR "the first frame's files lack ${wanted}: ${files}")
  endif()
endforeach()
if("scenes/main.json" IN_LIST files)
  message(FATAL_ERROR "the first frame already read the menu's scene: ${files}")
endif()
