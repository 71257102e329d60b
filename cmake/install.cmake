# Installing: the program in bin/, its assets in share/salvo/, and the desktop's entry, icons,
# AppStream metainfo and man page in their XDG places. `cpack -G DEB` packs the same tree.
include(GNUInstallDirs)

set(SALVO_APP_ID org.salvo.Salvo)
set(SALVO_ICON_SVG ${CMAKE_SOURCE_DIR}/data/sprites/ui/app_icon.svg)
set(SALVO_ICON_SIZES 16 24 32 48 64 128 256 512)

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

set(SALVO_MAN ${CMAKE_BINARY_DIR}/salvo.6)
add_custom_command(OUTPUT ${SALVO_MAN}
  COMMAND ${CMAKE_COMMAND} -DSALVO=$<TARGET_FILE:salvo> -DVERSION=${PROJECT_VERSION} -DOUT=${SALVO_MAN}
          -P ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
  DEPENDS salvo ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
  COMMENT "Writing the man page from --help")
add_custom_target(salvo_desktop_files ALL DEPENDS ${icon_outputs} ${SALVO_MAN})

configure_file(${CMAKE_SOURCE_DIR}/packaging/${SALVO_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/${SALVO_APP_ID}.metainfo.xml @ONLY)

install(TARGETS salvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${SALVO_ASSETS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/salvo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${SALVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${SALVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SALVO_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${SALVO_APP_ID}.svg)
install(DIRECTORY ${SALVO_ICONS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${SALVO_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME salvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Salvo developers <salvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "machine-gun firing simulator")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time (web requests, pictures, webcam JPEGs), so the library scan above does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 | libcurl3-gnutls, libsdl2-image-2.0-0, libturbojpeg0")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installed tree, put in a scratch prefix, runs on its own assets.
add_test(NAME install.runs COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
  -DPREFIX=${CMAKE_BINARY_DIR}/install-test -P ${CMAKE_SOURCE_DIR}/tests/install_runs.cmake)
set_tests_properties(install.runs PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null")
