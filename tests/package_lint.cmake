# Packs the build as `make package` does, into WORK, and holds the package to Debian's checks:
# lintian shows no error and no warning, and the desktop entry and the AppStream metainfo inside
# validate.
# cmake -DBUILD=build -DWORK=dir -DLINTIAN=... -DAPPSTREAMCLI=... -DDESKTOP_FILE_VALIDATE=... -P package_lint.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND cpack -G DEB -B ${WORK} --config ${BUILD}/CPackConfig.cmake
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs ${WORK}/*.deb)
if(NOT rc EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}")
endif()
list(GET debs 0 deb)
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --no-tag-display-limit ${deb}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("lintian ${deb}:\n${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian found errors or warnings (${rc}):\n${out}${err}")
endif()
file(MAKE_DIRECTORY ${WORK}/tree)
execute_process(COMMAND dpkg-deb -x ${deb} ${WORK}/tree RESULT_VARIABLE rc)
foreach(check "${DESKTOP_FILE_VALIDATE};${WORK}/tree/usr/share/applications/org.salvo.Salvo.desktop"
              "${APPSTREAMCLI};validate;--no-net;${WORK}/tree/usr/share/metainfo/org.salvo.Salvo.metainfo.xml")
  execute_process(COMMAND ${check} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${check} failed (${rc}):\n${out}${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
