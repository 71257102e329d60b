# Fuzz targets: fuzz/NAME.cpp each define LLVMFuzzerTestOneInput over one of the formats read from
# outside (settings arrays, language files, scenes and templates, clips, scripts, sound recipes,
# downloaded pictures), with a seed corpus in fuzz/corpus/NAME.
#
# SALVO_FUZZ (the `fuzz` preset, clang): everything is built with ASan + UBSan and coverage, and
# each target is a libFuzzer program, run as build-fuzz/fuzz/fuzz_NAME fuzz/corpus/NAME.
# Otherwise each target links a small driver and runs over its seeds as an ordinary test.
option(SALVO_FUZZ "libFuzzer targets (clang)" OFF)
if(SALVO_FUZZ)
  # clang 14's check of indirect call types cannot lay out its data around a coroutine's split
  # parts ("Cannot represent a difference across sections"): that one check is left out.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(salvo_fuzz_targets)
  file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  list(FILTER targets EXCLUDE REGEX ".*/driver\\.cpp$")
  foreach(source ${targets})
    get_filename_component(name ${source} NAME_WE)
    add_executable(fuzz_${name} ${source})
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools)
    target_link_libraries(fuzz_${name} PRIVATE salvo_app salvo_game salvo_engine salvo_synth_lib)
    if(SALVO_FUZZ)
      target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    else()
      target_sources(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/driver.cpp)
      add_test(NAME fuzz.seeds.${name} COMMAND fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL salvo_fuzz_targets)
