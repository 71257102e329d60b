# Writes the AppStream metainfo OUT from the template IN: this release's version and date, and the
# screenshot SCREENSHOT (drawn by the build) listed at MEDIA_URL + its file name when MEDIA_URL is
# set, at the size the picture has.
# cmake -DIN=... -DOUT=... -DVERSION=1.0.0 -DDATE=YYYY-MM-DD -DSCREENSHOT=shot.png [-DMEDIA_URL=https://...] -P metainfo.cmake
set(SCREENSHOTS "")
if(MEDIA_URL)
  if(NOT MEDIA_URL MATCHES "^https?://[^ <>&\"]+$")
    message(FATAL_ERROR "SALVO_MEDIA_URL must be an http or https folder address, not \"${MEDIA_URL}\"")
  endif()
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  file(READ ${SCREENSHOT} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 8 w)
  string(SUBSTRING "${header}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  get_filename_component(name ${SCREENSHOT} NAME)
  string(REGEX REPLACE "/$" "" MEDIA_URL "${MEDIA_URL}")
  set(SCREENSHOTS "  <screenshots>
    <screenshot type=\"default\">
      <caption>A gun seated, cocked and ready to fire, with its round counter</caption>
      <image type=\"source\" width=\"${w}\" height=\"${h}\">${MEDIA_URL}/${name}</image>
    </screenshot>
  </screenshots>
")
endif()
set(PROJECT_VERSION ${VERSION})
set(RELEASE_DATE ${DATE})
configure_file(${IN} ${OUT} @ONLY)
