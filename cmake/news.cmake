# The release notes kept in NEWS, read at configure time: the date of this
# version's release (for the man page and the AppStream metainfo, so that
# no build depends on the day it was made) and the Debian changelog made
# from all the entries.
#
# NEWS holds one entry per release, newest first:
#   Quandril 1.0.0, 2026-12-26
#   <blank line>
#   * A change, continued on lines
#     indented by two blanks.
#   <blank line>

set(QUANDRIL_NEWS_HEADING "^Quandril ([0-9]+(\\.[0-9]+)*), ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")

# The day of the week of a date (Zeller's congruence), as RFC 5322 names it.
function(quandril_weekday year month day out)
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR k "${year} % 100")
  math(EXPR j "${year} / 100")
  math(EXPR h "(${day} + (13 * (${month} + 1)) / 5 + ${k} + ${k} / 4 + ${j} / 4 + 5 * ${j}) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${h} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Reads NEWS; sets QUANDRIL_RELEASE_DATE (YYYY-MM-DD of VERSION) and writes
# CHANGELOG, signed by MAINTAINER. A NEWS without an entry for VERSION
# stops the configuration: the package would say nothing of its release.
function(quandril_read_news news version maintainer changelog)
  file(STRINGS ${news} lines ENCODING UTF-8)
  set(text "")
  set(release_date "")
  set(open FALSE)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  foreach(line IN LISTS lines)
    if(line MATCHES "${QUANDRIL_NEWS_HEADING}")
      set(entry_version ${CMAKE_MATCH_1})
      set(y ${CMAKE_MATCH_3})
      set(m ${CMAKE_MATCH_4})
      set(d ${CMAKE_MATCH_5})
      if(open)
        string(APPEND text "\n -- ${maintainer}  ${signed}\n\n")
      endif()
      if(entry_version STREQUAL version)
        set(release_date "${y}-${m}-${d}")
      endif()
      math(EXPR month_index "${m} - 1")
      list(GET months ${month_index} month_name)
      quandril_weekday(${y} ${m} ${d} weekday)
      set(signed "${weekday}, ${d} ${month_name} ${y} 00:00:00 +0000")
      string(APPEND text "quandril (${entry_version}) unstable; urgency=medium\n\n")
      set(open TRUE)
    elseif(open AND NOT line STREQUAL "")
      string(APPEND text "  ${line}\n")
    endif()
  endforeach()
  if(NOT open)
    message(FATAL_ERROR "${news} has no entry: each begins with a line like \"Quandril ${version}, 2026-12-26\"")
  endif()
  if(release_date STREQUAL "")
    message(FATAL_ERROR "${news} has no entry for version ${version}: add one at its top")
  endif()
  string(APPEND text "\n -- ${maintainer}  ${signed}\n")
  # Written only when it changes, so that a configure alone rebuilds nothing.
  set(old "")
  if(EXISTS ${changelog})
    file(READ ${changelog} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${changelog} "${text}")
  endif()
  set(QUANDRIL_RELEASE_DATE ${release_date} PARENT_SCOPE)
endfunction()
