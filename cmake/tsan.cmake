# SALVO_TSAN (the `tsan` preset): ThreadSanitizer over the threaded parts (the background scene
# loader, the web worker, the camera capture loops, the picture rasterisers and the frame pacer).
# Run the tests labelled "threads": ctest --preset tsan.
option(SALVO_TSAN "ThreadSanitizer" OFF)
if(SALVO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(SALVO_TSAN)
endif()
