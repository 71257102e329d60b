# Writes the package's changelog OUT in Debian's form, and OUT.gz as Debian ships it: one entry,
# this version, by the maintainer.
# cmake -DVERSION=1.0.0-1 -DDATE=YYYY-MM-DD -DMAINTAINER="Name <address>" -DOUT=changelog.Debian -DGZIP=gzip -P changelog.cmake
if(NOT MAINTAINER MATCHES "^[^<>]+ <[^<> ]+@[^<> ]+>$")
  set(MAINTAINER "Salvo developers <salvo-maintainer@unset.invalid>")  # only a build that makes no package
endif()
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${DATE}")
set(year ${CMAKE_MATCH_1})
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
# Zeller's congruence gives the weekday Debian's dates name.
set(m ${month})
set(y ${year})
if(m LESS 3)
  math(EXPR m "${m} + 12")
  math(EXPR y "${y} - 1")
endif()
math(EXPR h "(${day} + (13 * (${m} + 1)) / 5 + ${y} % 100 + (${y} % 100) / 4 + (${y} / 100) / 4 + 5 * (${y} / 100)) % 7")
set(weekdays Sat Sun Mon Tue Wed Thu Fri)
list(GET weekdays ${h} weekday)
math(EXPR month_index "${month} - 1")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET months ${month_index} month_name)
if(day LESS 10)
  set(day "0${day}")
endif()
file(WRITE ${OUT} "salvo (${VERSION}) unstable; urgency=medium

  * The first release: thirteen machine guns worked part by part, the menu,
    the weapon chooser and the settings.

 -- ${MAINTAINER}  ${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000
")
# -n: no name or time inside, so the same entry gives the same bytes.
execute_process(COMMAND ${GZIP} -9n -c ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUT}")
endif()
