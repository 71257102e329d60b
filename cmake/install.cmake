# Installing: the program in games/ (where Debian keeps games), its assets in share/salvo/, the
# desktop's entry, icons, AppStream metainfo and man page in their XDG places, and the package's
# copyright and changelog in share/doc/salvo. `cpack -G DEB` packs the same tree; `make package`
# sets the maintainer.
set(CMAKE_INSTALL_BINDIR games)  # over any cached bin: the program belongs with the games
include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

set(SALVO_APP_ID org.salvo.Salvo)
set(SALVO_ICON_SVG ${CMAKE_SOURCE_DIR}/data/sprites/ui/app_icon.svg)
set(SALVO_ICON_SIZES 16 24 32 48 64 128 192 256 512)

# An installed program looks for its assets here, relative to its own folder.
file(RELATIVE_PATH SALVO_ASSETS_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/salvo)
target_compile_definitions(salvo_app PRIVATE SALVO_ASSETS_FROM_BIN="${SALVO_ASSETS_FROM_BIN}")

add_executable(salvo_icon ${CMAKE_SOURCE_DIR}/tools/icon/main.cpp)
target_link_libraries(salvo_icon PRIVATE salvo_engine)
set(SALVO_ICONS ${CMAKE_BINARY_DIR}/icons)
set(icon_outputs "")
foreach(size ${SALVO_ICON_SIZES})
  list(APPEND icon_outputs ${SALVO_ICONS}/${size}x${size}/apps/${SALVO_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
  COMMAND salvo_icon ${SALVO_ICON_SVG} ${SALVO_ICONS} ${SALVO_APP_ID} ${SALVO_ICON_SIZES}
  DEPENDS salvo_icon ${SALVO_ICON_SVG}
  COMMENT "Rasterising the icon")

# The man page from --help, and gzipped as Debian ships man pages (-n: no name or time inside, so
# the same page gives the same bytes).
set(SALVO_MAN ${CMAKE_BINARY_DIR}/salvo.6)
add_custom_command(OUTPUT ${SALVO_MAN} ${SALVO_MAN}.gz
  COMMAND ${CMAKE_COMMAND} -DSALVO=$<TARGET_FILE:salvo> -DVERSION=${PROJECT_VERSION} -DDATE=${SALVO_RELEASE_DATE}
          -DOUT=${SALVO_MAN} -P ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
  COMMAND ${GZIP} -9n -c ${SALVO_MAN} > ${SALVO_MAN}.gz
  DEPENDS salvo ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
  COMMENT "Writing the man page from --help")

# The package's changelog, in Debian's form, for this version and its date.
set(SALVO_MAINTAINER "" CACHE STRING "the package's maintainer, \"Name <address>\" (make package sets it)")
set(SALVO_PACKAGE_MAINTAINER "${SALVO_MAINTAINER}")
if(NOT SALVO_PACKAGE_MAINTAINER)
  set(SALVO_PACKAGE_MAINTAINER "Salvo developers <salvo-maintainer@unset.invalid>")  # says plainly it was not set
endif()
set(SALVO_PACKAGE_VERSION ${PROJECT_VERSION}-1)
set(SALVO_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.Debian)
add_custom_command(OUTPUT ${SALVO_CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -DVERSION=${SALVO_PACKAGE_VERSION} -DDATE=${SALVO_RELEASE_DATE}
          "-DMAINTAINER=${SALVO_PACKAGE_MAINTAINER}" -DOUT=${SALVO_CHANGELOG} -DGZIP=${GZIP} -P ${CMAKE_SOURCE_DIR}/cmake/changelog.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/changelog.cmake ${CMAKE_BINARY_DIR}/CMakeCache.txt
  COMMENT "Writing the package's changelog" VERBATIM)

# The AppStream metainfo for this release, with a screenshot the game draws headless. AppStream
# lists screenshots by web address: SALVO_MEDIA_URL names the folder where build/screenshots is
# published; without it the metainfo lists none.
set(SALVO_MEDIA_URL "" CACHE STRING "web folder where the files of build/screenshots are published")
set(SALVO_SCREENSHOT ${CMAKE_BINARY_DIR}/screenshots/salvo-gun.png)
add_custom_command(OUTPUT ${SALVO_SCREENSHOT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/screenshots
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
          $<TARGET_FILE:salvo> --headless --seed 1 --gun 4 --size 1280x720 --data-dir ${CMAKE_BINARY_DIR}/screenshots/data
          --script ${CMAKE_SOURCE_DIR}/packaging/screenshot.script
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/screenshots/data
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/screenshots
  DEPENDS salvo salvo_data ${CMAKE_SOURCE_DIR}/packaging/screenshot.script
  COMMENT "Drawing the screenshot")
set(SALVO_METAINFO ${CMAKE_BINARY_DIR}/${SALVO_APP_ID}.metainfo.xml)
add_custom_command(OUTPUT ${SALVO_METAINFO}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/packaging/${SALVO_APP_ID}.metainfo.xml -DOUT=${SALVO_METAINFO}
          -DVERSION=${PROJECT_VERSION} -DDATE=${SALVO_RELEASE_DATE} -DMEDIA_URL=${SALVO_MEDIA_URL}
          -DSCREENSHOT=${SALVO_SCREENSHOT} -P ${CMAKE_SOURCE_DIR}/cmake/metainfo.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${SALVO_APP_ID}.metainfo.xml ${CMAKE_SOURCE_DIR}/cmake/metainfo.cmake
          ${SALVO_SCREENSHOT} ${CMAKE_BINARY_DIR}/CMakeCache.txt
  COMMENT "Writing the AppStream metainfo")
add_custom_target(salvo_desktop_files ALL DEPENDS ${icon_outputs} ${SALVO_MAN}.gz ${SALVO_CHANGELOG}.gz ${SALVO_METAINFO})

install(TARGETS salvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The font is Debian's own (fonts-dejavu-core): the package links to it instead of a second copy.
set(SALVO_SYSTEM_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
install(DIRECTORY ${SALVO_ASSETS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/salvo PATTERN DejaVuSans.ttf EXCLUDE)
# Debian wants a link within /usr relative; the link is worked out for the prefix the install has.
install(CODE "set(fonts \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/salvo/fonts)
  file(RELATIVE_PATH font \${fonts} ${SALVO_SYSTEM_FONT})
  file(CREATE_LINK \${font} \$ENV{DESTDIR}\${fonts}/DejaVuSans.ttf SYMBOLIC)")
# The desktop entry starts the program where this install put it.
install(CODE "file(READ ${CMAKE_SOURCE_DIR}/packaging/${SALVO_APP_ID}.desktop entry)
  string(REPLACE \"Exec=salvo\" \"Exec=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/salvo\" entry \"\${entry}\")
  file(WRITE \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${SALVO_APP_ID}.desktop \"\${entry}\")")
install(FILES ${SALVO_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${SALVO_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME salvo)
install(FILES ${SALVO_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${SALVO_APP_ID}.svg)
install(DIRECTORY ${SALVO_ICONS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${SALVO_MAN}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME salvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "${SALVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "machine-gun firing simulator")
set(CPACK_PACKAGE_DESCRIPTION "Salvo puts thirteen machine guns on the screen, each drawn from its
working parts, and lets the player work them as the real thing is worked:
seat the magazine or the belt box, drag the charging handle back, flip the
fire-mode selector and hold the trigger. Recoil, muzzle flash, smoke, ejected
shells and belt links follow every shot, and a counter shows the rounds left.
The gun can be zoomed, dragged and mirrored, optionally over a webcam's
picture.
.
It is played with the mouse, a touch screen, the keyboard or a gamepad.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time (web requests, pictures, webcam JPEGs), so the library scan above does not see
# them; the font is linked to, not copied.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 | libcurl3-gnutls, libsdl2-image-2.0-0, libturbojpeg0, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installed tree, put in a scratch prefix, runs on its own assets.
add_test(NAME install.runs COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
  -DPREFIX=${CMAKE_BINARY_DIR}/install-test -P ${CMAKE_SOURCE_DIR}/tests/install_runs.cmake)
set_tests_properties(install.runs PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null")

# The Debian package passes lintian with no error and no warning, and the desktop entry and the
# metainfo it holds validate. scripts/install-deps installs the three tools; a tree configured
# without them leaves the check out and says so.
find_program(LINTIAN lintian)
find_program(APPSTREAMCLI appstreamcli)
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(LINTIAN AND APPSTREAMCLI AND DESKTOP_FILE_VALIDATE)
  add_test(NAME package.lint COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/package-test
    -DLINTIAN=${LINTIAN} -DAPPSTREAMCLI=${APPSTREAMCLI} -DDESKTOP_FILE_VALIDATE=${DESKTOP_FILE_VALIDATE}
    -P ${CMAKE_SOURCE_DIR}/tests/package_lint.cmake)
  set_tests_properties(package.lint PROPERTIES TIMEOUT 300)
else()
  message(STATUS "lintian, appstreamcli or desktop-file-validate missing: the package check is left out")
endif()
