# The browser build (Emscripten): the same game and platform layer compiled to wasm, written as a
# folder any static web server can serve: index.html, page.js, salvo.js, salvo.wasm, the assets
# in two packs (salvo-start.data, what the first frame needs, in place before the game starts;
# salvo.data, the rest, fetched once it runs), the app manifest with its icons, the service
# worker that keeps them for offline play, and a .gz and .br copy beside each file
# (scripts/serve-web sends them). `make web` configures it with the `web` preset.
#
# SALVO_WEB_PREFIX holds SDL2, SDL2_image, SDL2_ttf, FreeType and SQLite built for wasm
# (scripts/web-deps). SALVO_WEB_ASSETS is a desktop build's asset folder: the sounds in it are
# made by a tool that runs on this machine, so the browser build packs what that build made.
# SALVO_WEB_GAME is that build's game: a headless run of its first frame lists the files the
# page sends first.
set(SALVO_WEB_PREFIX "" CACHE PATH "wasm libraries built by scripts/web-deps")
set(SALVO_WEB_ASSETS "${CMAKE_SOURCE_DIR}/build/assets" CACHE PATH "a desktop build's asset folder")
set(SALVO_WEB_GAME "${CMAKE_SOURCE_DIR}/build/salvo" CACHE FILEPATH "the desktop build's game")
set(SALVO_WEB_ICONS "${CMAKE_SOURCE_DIR}/build/icons" CACHE PATH "a desktop build's rasterised icons")
if(NOT EXISTS "${SALVO_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "SALVO_WEB_PREFIX (${SALVO_WEB_PREFIX}) holds no wasm SDL2: run scripts/web-deps (make web does)")
endif()
if(NOT EXISTS "${SALVO_WEB_ASSETS}/fonts/DejaVuSans.ttf")
  message(FATAL_ERROR "SALVO_WEB_ASSETS (${SALVO_WEB_ASSETS}) is not a built asset folder: build the desktop game first (make web does)")
endif()

# Header-only libraries come from the machine's own packages, without the rest of /usr/include
# (its C library headers are not the browser's).
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(dir nlohmann glm spdlog fmt CLI)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${host_headers}/${dir} SYMBOLIC)
endforeach()

# glm's half floats use volatile compound assignment, which clang 14 flags under C++20; clang 14
# also takes a sequence that starts itself again after a wait for a function calling itself.
set(web_compile_options -fwasm-exceptions -Wno-deprecated-experimental-coroutine -Wno-deprecated-volatile
  -Wno-infinite-recursion)
set(web_definitions GLM_FORCE_SILENT_WARNINGS SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY SALVO_VERSION="${PROJECT_VERSION}")
# The weapon catalogue is the desktop build's, written beside its assets.
set(web_includes ${CMAKE_SOURCE_DIR}/src ${SALVO_WEB_ASSETS}/../generated ${CMAKE_SOURCE_DIR}/cmake/web/include ${host_headers}
  ${SALVO_WEB_PREFIX}/include/SDL2 ${SALVO_WEB_PREFIX}/include)
set(web_libraries ${SALVO_WEB_PREFIX}/lib/libSDL2_ttf.a ${SALVO_WEB_PREFIX}/lib/libfreetype.a
  ${SALVO_WEB_PREFIX}/lib/libSDL2_image.a ${SALVO_WEB_PREFIX}/lib/libSDL2.a ${SALVO_WEB_PREFIX}/lib/libsqlite3.a)

file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS src/engine/*.cpp src/shared/*.cpp src/core/*.cpp src/flow/*.cpp
  src/gunscene/*.cpp src/firing/*.cpp src/handling/*.cpp src/view/*.cpp src/promo/*.cpp src/app/*.cpp)
# Web requests go through the page's fetch() (platform/browser/web.cpp), not libcurl on workers;
# the page has no V4L2 webcams and no libjpeg-turbo (platform/browser/cameras.cpp).
list(FILTER web_sources EXCLUDE REGEX "/src/engine/platform/(web|v4l2_camera|camera_decode)\\.cpp$")

set(site ${CMAKE_BINARY_DIR}/site)
set(browser ${CMAKE_SOURCE_DIR}/src/engine/platform/browser)
add_executable(salvo ${web_sources})
target_compile_options(salvo PRIVATE ${web_compile_options})
target_compile_definitions(salvo PRIVATE ${web_definitions})
target_include_directories(salvo PRIVATE ${web_includes})
target_link_libraries(salvo PRIVATE ${web_libraries})
target_link_options(salvo PRIVATE -fwasm-exceptions -lopenal -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=8MB -sMAX_WEBGL_VERSION=1
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']" "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  --pre-js ${browser}/pre.js)
set_target_properties(salvo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX ".js"
  LINK_DEPENDS "${browser}/pre.js")

# The page around the game.
set(icon_name org.salvo.Salvo.png)
foreach(size 192 512)
  if(NOT EXISTS "${SALVO_WEB_ICONS}/${size}x${size}/apps/${icon_name}")
    message(FATAL_ERROR "SALVO_WEB_ICONS (${SALVO_WEB_ICONS}) has no ${size}x${size} icon: build the desktop game first (make web does)")
  endif()
endforeach()
add_custom_target(salvo_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${browser}/index.html ${browser}/page.js ${browser}/manifest.webmanifest ${site}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SALVO_WEB_ICONS}/192x192/apps/${icon_name} ${site}/icon-192.png
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SALVO_WEB_ICONS}/512x512/apps/${icon_name} ${site}/icon-512.png
  COMMENT "Copying the page")
find_program(SALVO_NODE NAMES node nodejs REQUIRED)
# The asset packs. The first frame's files are what the desktop game reads for its first frame,
# on a data folder of its own, so a player's settings change nothing.
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS ${SALVO_WEB_ASSETS}/*)
set(first_frame_list ${CMAKE_BINARY_DIR}/first-frame-files.txt)
add_custom_command(OUTPUT ${first_frame_list}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/first-frame-run
  COMMAND ${SALVO_WEB_GAME} --headless --frames 1 --seed 1 --camera none --data-dir ${CMAKE_BINARY_DIR}/first-frame-run
          --files-used ${first_frame_list}
  DEPENDS ${SALVO_WEB_GAME} ${web_assets}
  COMMENT "Listing the files the first frame reads")
# The page's font holds only the characters the game can show (a tenth of the desktop's).
# Debian's Python, the one its fontTools package (install-deps --web) is installed for.
find_program(SALVO_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(web_overlay ${CMAKE_BINARY_DIR}/page-assets)
file(GLOB_RECURSE font_texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/* ${CMAKE_SOURCE_DIR}/src/*)
add_custom_command(OUTPUT ${web_overlay}/fonts/DejaVuSans.ttf
  COMMAND ${SALVO_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/web/subset_font.py ${SALVO_WEB_ASSETS}/fonts/DejaVuSans.ttf
          ${web_overlay}/fonts/DejaVuSans.ttf ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/data ${SALVO_WEB_ASSETS}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/web/subset_font.py ${SALVO_WEB_ASSETS}/fonts/DejaVuSans.ttf ${font_texts}
  COMMENT "Cutting the font down to the game's characters")
add_custom_command(OUTPUT ${site}/salvo-start.data ${site}/salvo.data
  COMMAND ${SALVO_NODE} ${CMAKE_SOURCE_DIR}/cmake/web/pack_files.js ${SALVO_WEB_ASSETS} ${first_frame_list} ${site} ${web_overlay}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/web/pack_files.js ${first_frame_list} ${web_assets} ${web_overlay}/fonts/DejaVuSans.ttf
  COMMENT "Packing the assets: the first frame's, then the rest")
add_custom_target(salvo_files ALL DEPENDS ${site}/salvo-start.data ${site}/salvo.data)

# Once everything is in place: the build's name, its service worker and the compressed copies.
add_custom_target(salvo_site ALL
  COMMAND ${SALVO_NODE} ${CMAKE_SOURCE_DIR}/cmake/web/finish_site.js ${site} ${browser}/sw.js
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/web/finish_site.js ${browser}/sw.js
  COMMENT "Naming the build, writing its service worker and compressed copies")
add_dependencies(salvo_site salvo salvo_page salvo_files)
