# Where an installation puts the program's files, what the program is told
# about them, and the Debian package.
#
# Two layouts, one install component each:
#   cmake --install <build> [--prefix P]   the usual one under P:
#     bin/quandril, share/quandril/QUANDAT1.DAT, share/man/man6/quandril.6,
#     share/doc/quandril/{investors-guide.md,LICENSE,NEWS}
#   cpack -G DEB (in the build tree)        Debian's games layout under /usr:
#     games/quandril, share/games/quandril/QUANDAT1.DAT,
#     share/man/man6/quandril.6.gz,
#     share/doc/quandril/{investors-guide.md,copyright,changelog.gz},
#     share/lintian/overrides/quandril
# and in both share/applications/quandril.desktop,
# share/metainfo/org.quandril.Quandril.metainfo.xml and the icon in
# share/icons/hicolor/{scalable,48x48}/apps. The package's component is left
# out of a plain install. The program looks for its data relative to its own
# binary in either layout, so an installation may be moved as a whole.
#
# Where the server is built it goes into bin/ of the usual layout, and into
# a second Debian package of its own, quandril-server, so that the game's
# package needs no libssh:
#     games/quandril-server, share/man/man6/quandril-server.6.gz,
#     share/doc/quandril-server/{copyright,changelog.gz},
#     share/lintian/overrides/quandril-server,
#     lib/systemd/system/quandril-server.service (not enabled by the
#     package) and /etc/default/quandril-server (its options, a conffile),
#     share/games/quandril/web/{index.html,host.js,touch.js,net.js} (the
#     page its browsers' door serves, where that is built)
# It reads the reference data the game's package ships (from games/ it
# finds share/games/quandril/ as the game does), hence its dependency on
# quandril of the same version.
#
# Two builds of one commit make the same package wherever and whenever they
# run: no path of the build is kept in the program (cmake/hardening.cmake
# maps them off), the dates come from NEWS, and cpack stamps the archive
# with SOURCE_DATE_EPOCH when that is set.

set(QUANDRIL_BINDIR ${CMAKE_INSTALL_BINDIR})
set(QUANDRIL_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/quandril)
set(QUANDRIL_GAMES_BINDIR games)
set(QUANDRIL_GAMES_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/games/quandril)
set(QUANDRIL_DOC_SUBDIR ${CMAKE_INSTALL_DATADIR}/doc/quandril)
set(QUANDRIL_DEB_PREFIX /usr)

target_compile_definitions(quandril_platform_posix PRIVATE
  QUANDRIL_BINDIR="${QUANDRIL_BINDIR}"
  QUANDRIL_DATA_SUBDIR="${QUANDRIL_DATA_SUBDIR}"
  QUANDRIL_GAMES_BINDIR="${QUANDRIL_GAMES_BINDIR}"
  QUANDRIL_GAMES_DATA_SUBDIR="${QUANDRIL_GAMES_DATA_SUBDIR}"
  QUANDRIL_DOC_SUBDIR="${QUANDRIL_DOC_SUBDIR}")

# The package's maintainer. Debian's own tools (dch, dh_make) take the
# packager from DEBFULLNAME and DEBEMAIL; without them, the name and address
# git has for the one who builds.
set(QUANDRIL_DEFAULT_MAINTAINER "")
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(QUANDRIL_DEFAULT_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  find_program(QUANDRIL_GIT git)
  if(QUANDRIL_GIT)
    execute_process(COMMAND ${QUANDRIL_GIT} -C ${CMAKE_SOURCE_DIR} config user.name
      OUTPUT_VARIABLE git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${QUANDRIL_GIT} -C ${CMAKE_SOURCE_DIR} config user.email
      OUTPUT_VARIABLE git_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT git_name STREQUAL "" AND NOT git_email STREQUAL "")
      set(QUANDRIL_DEFAULT_MAINTAINER "${git_name} <${git_email}>")
    endif()
  endif()
endif()
set(QUANDRIL_NO_MAINTAINER "the Quandril authors <quandril@invalid>")
if(QUANDRIL_DEFAULT_MAINTAINER STREQUAL "")
  set(QUANDRIL_DEFAULT_MAINTAINER ${QUANDRIL_NO_MAINTAINER})
endif()
set(QUANDRIL_PACKAGE_MAINTAINER "${QUANDRIL_DEFAULT_MAINTAINER}"
  CACHE STRING "Maintainer field of the Debian package (default: DEBFULLNAME <DEBEMAIL>, else git's user)")
# A build tree configured before a maintainer was known takes it now.
if(QUANDRIL_PACKAGE_MAINTAINER STREQUAL QUANDRIL_NO_MAINTAINER)
  set_property(CACHE QUANDRIL_PACKAGE_MAINTAINER PROPERTY VALUE "${QUANDRIL_DEFAULT_MAINTAINER}")
endif()
if(QUANDRIL_PACKAGE_MAINTAINER MATCHES "@invalid>$")
  message(WARNING "The Debian package has no maintainer: set DEBFULLNAME and DEBEMAIL, or "
                  "-DQUANDRIL_PACKAGE_MAINTAINER=\"Name <address>\"")
endif()

# The release's date and the Debian changelog, from NEWS.
include(${CMAKE_SOURCE_DIR}/cmake/news.cmake)
quandril_read_news(${CMAKE_SOURCE_DIR}/NEWS ${PROJECT_VERSION} "${QUANDRIL_PACKAGE_MAINTAINER}"
  ${CMAKE_BINARY_DIR}/package/changelog)

# The man page names the version, the release's date and the paths of its
# own layout. The build tree's copy (man -l build/quandril.6) names the
# configured prefix; an install writes its own for the prefix it installs to.
set(QUANDRIL_MAN_DATE ${QUANDRIL_RELEASE_DATE})

set(QUANDRIL_MAN_DATA_DIR ${CMAKE_INSTALL_PREFIX}/${QUANDRIL_DATA_SUBDIR})
set(QUANDRIL_MAN_DOC_DIR ${CMAKE_INSTALL_PREFIX}/${QUANDRIL_DOC_SUBDIR})
set(QUANDRIL_MAN_LICENCE_FILE LICENSE)
configure_file(docs/quandril.6.in ${CMAKE_BINARY_DIR}/quandril.6 @ONLY)

set(QUANDRIL_MAN_DATA_DIR ${QUANDRIL_DEB_PREFIX}/${QUANDRIL_GAMES_DATA_SUBDIR})
set(QUANDRIL_MAN_DOC_DIR ${QUANDRIL_DEB_PREFIX}/${QUANDRIL_DOC_SUBDIR})
set(QUANDRIL_MAN_LICENCE_FILE copyright)
configure_file(docs/quandril.6.in ${CMAKE_BINARY_DIR}/package/quandril.6 @ONLY)

configure_file(packaging/org.quandril.Quandril.metainfo.xml.in ${CMAKE_BINARY_DIR}/package/org.quandril.Quandril.metainfo.xml @ONLY)

# Debian keeps man pages and changelogs compressed, without a name or time
# stamp inside.
find_program(QUANDRIL_GZIP gzip)
set(QUANDRIL_DEB_MAN ${CMAKE_BINARY_DIR}/package/quandril.6)
set(QUANDRIL_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/package/changelog)
set(QUANDRIL_DEB_PAGES quandril.6 changelog)
if(QUANDRIL_HAVE_SERVER)
  # The package's copy: the page names no path of either layout.
  configure_file(docs/quandril-server.6.in ${CMAKE_BINARY_DIR}/package/quandril-server.6 @ONLY)
  set(QUANDRIL_DEB_SERVER_MAN ${CMAKE_BINARY_DIR}/package/quandril-server.6)
  list(APPEND QUANDRIL_DEB_PAGES quandril-server.6)
endif()
if(QUANDRIL_GZIP)
  set(gz_files "")
  foreach(file IN LISTS QUANDRIL_DEB_PAGES)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/${file}.gz
      COMMAND ${QUANDRIL_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/package/${file}
      DEPENDS ${CMAKE_BINARY_DIR}/package/${file})
    list(APPEND gz_files ${CMAKE_BINARY_DIR}/package/${file}.gz)
  endforeach()
  add_custom_target(quandril_package_gz ALL DEPENDS ${gz_files})
  set(QUANDRIL_DEB_MAN ${CMAKE_BINARY_DIR}/package/quandril.6.gz)
  set(QUANDRIL_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/package/changelog.gz)
  set(QUANDRIL_DEB_SERVER_MAN ${CMAKE_BINARY_DIR}/package/quandril-server.6.gz)
endif()

# The files of the desktop (a launcher, its AppStream description, the icon)
# go into either layout.
function(quandril_install_desktop_files)
  install(FILES packaging/quandril.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications ${ARGN})
  install(FILES ${CMAKE_BINARY_DIR}/package/org.quandril.Quandril.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo ${ARGN})
  install(FILES packaging/icon/quandril.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps ${ARGN})
  install(FILES packaging/icon/quandril-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
    RENAME quandril.png ${ARGN})
endfunction()

# --- the usual layout ---
install(TARGETS quandril RUNTIME DESTINATION ${QUANDRIL_BINDIR})
install(FILES data/QUANDAT1.DAT DESTINATION ${QUANDRIL_DATA_SUBDIR})
# The man page for the prefix given to cmake --install, made as it installs.
install(CODE "
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(QUANDRIL_MAN_DATE \"${QUANDRIL_MAN_DATE}\")
  set(QUANDRIL_MAN_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${QUANDRIL_DATA_SUBDIR}\")
  set(QUANDRIL_MAN_DOC_DIR \"\${CMAKE_INSTALL_PREFIX}/${QUANDRIL_DOC_SUBDIR}\")
  set(QUANDRIL_MAN_LICENCE_FILE LICENSE)
  configure_file(\"${CMAKE_SOURCE_DIR}/docs/quandril.6.in\" \"${CMAKE_BINARY_DIR}/install/quandril.6\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6\" TYPE FILE
       FILES \"${CMAKE_BINARY_DIR}/install/quandril.6\")
")
install(FILES docs/investors-guide.md LICENSE NEWS DESTINATION ${QUANDRIL_DOC_SUBDIR})
quandril_install_desktop_files()
# The network server beside the game, where it is built.
if(QUANDRIL_HAVE_SERVER)
  configure_file(docs/quandril-server.6.in ${CMAKE_BINARY_DIR}/quandril-server.6 @ONLY)
  install(TARGETS quandril-server RUNTIME DESTINATION ${QUANDRIL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/quandril-server.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  # The page its browsers' door serves, found beside the data.
  if(QUANDRIL_HAVE_WEB_DOOR)
    install(FILES ${QUANDRIL_WEB_DOOR_PAGE} DESTINATION ${QUANDRIL_DATA_SUBDIR}/web)
  endif()
endif()

# --- Debian's games layout, for the package only ---
set(QUANDRIL_DEB COMPONENT debian EXCLUDE_FROM_ALL)
install(TARGETS quandril RUNTIME DESTINATION ${QUANDRIL_GAMES_BINDIR} ${QUANDRIL_DEB})
# Stripped as Debian strips a program (dh_strip): no symbols, no .comment,
# no .note.
function(quandril_install_stripped program)
  if(CMAKE_STRIP)
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUANDRIL_GAMES_BINDIR}/${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)" ${ARGN})
  endif()
endfunction()
quandril_install_stripped(quandril ${QUANDRIL_DEB})
install(FILES data/QUANDAT1.DAT DESTINATION ${QUANDRIL_GAMES_DATA_SUBDIR} ${QUANDRIL_DEB})
install(FILES ${QUANDRIL_DEB_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 ${QUANDRIL_DEB})
install(FILES docs/investors-guide.md packaging/copyright DESTINATION ${QUANDRIL_DOC_SUBDIR} ${QUANDRIL_DEB})
install(FILES ${QUANDRIL_DEB_CHANGELOG} DESTINATION ${QUANDRIL_DOC_SUBDIR} ${QUANDRIL_DEB})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME quandril ${QUANDRIL_DEB})
quandril_install_desktop_files(${QUANDRIL_DEB})

# The server's package.
set(QUANDRIL_DEB_SERVER COMPONENT debian_server EXCLUDE_FROM_ALL)
set(QUANDRIL_SERVER_DOC_SUBDIR ${CMAKE_INSTALL_DATADIR}/doc/quandril-server)
if(QUANDRIL_HAVE_SERVER)
  install(TARGETS quandril-server RUNTIME DESTINATION ${QUANDRIL_GAMES_BINDIR} ${QUANDRIL_DEB_SERVER})
  quandril_install_stripped(quandril-server ${QUANDRIL_DEB_SERVER})
  install(FILES ${QUANDRIL_DEB_SERVER_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 ${QUANDRIL_DEB_SERVER})
  install(FILES packaging/copyright ${QUANDRIL_DEB_CHANGELOG} DESTINATION ${QUANDRIL_SERVER_DOC_SUBDIR}
    ${QUANDRIL_DEB_SERVER})
  install(FILES packaging/lintian-overrides-server DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME quandril-server ${QUANDRIL_DEB_SERVER})
  # The service, never enabled by the package itself, and its options, a
  # file of the host's (a conffile: an upgrade keeps the host's changes).
  install(FILES packaging/quandril-server.service DESTINATION lib/systemd/system ${QUANDRIL_DEB_SERVER})
  install(FILES packaging/quandril-server.default DESTINATION /etc/default RENAME quandril-server
    ${QUANDRIL_DEB_SERVER})
  configure_file(packaging/quandril-server.conffiles ${CMAKE_BINARY_DIR}/package/server-control/conffiles COPYONLY)
  if(QUANDRIL_HAVE_WEB_DOOR)
    install(FILES ${QUANDRIL_WEB_DOOR_PAGE} DESTINATION ${QUANDRIL_GAMES_DATA_SUBDIR}/web ${QUANDRIL_DEB_SERVER})
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quandril)
set(CPACK_PACKAGE_VENDOR "the Quandril authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description, its summary the first line (CPack would put
# one shared summary before both).
set(CPACK_COMPONENT_DEBIAN_DESCRIPTION
  "investment game for one to four traders on a text screen
One to four traders share the keyboard for fifteen years of quarterly market
reports, each starting with $1,000,000 and trying to reach $10 million by
buying and selling stocks, real estate, metals and the money market. The game
runs in a terminal of at least 40 columns and 25 rows.")
set(CPACK_COMPONENT_DEBIAN_SERVER_DESCRIPTION
  "server for games of Quandril over SSH
quandril-server runs games of the investment game Quandril for traders at
different machines, who join with nothing but an SSH client. Every trader
sees the game in his or her own terminal; a dropped connection loses nothing,
and every game is kept at its last quarter. It is an SSH server of its own:
it uses no accounts of the machine and never starts a shell or a program.
Friends with only a browser (a phone, say) join the same games through its
second door, the game's own web page over a WebSocket.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${QUANDRIL_DEB_PREFIX})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Stripped by the rule above, as Debian does.
set(CPACK_STRIP_FILES OFF)
# One package per component: the game's, and the server's where it is built.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL debian)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_DEBIAN_PACKAGE_NAME quandril)
if(QUANDRIL_HAVE_SERVER)
  list(APPEND CPACK_COMPONENTS_ALL debian_server)
  set(CPACK_DEBIAN_DEBIAN_SERVER_PACKAGE_NAME quandril-server)
  # Built from the game's sources, whose changelog it ships.
  set(CPACK_DEBIAN_DEBIAN_SERVER_PACKAGE_SOURCE quandril)
  # It reads the data the game's package ships; dpkg-shlibdeps adds the
  # rest (libssh, and libwebsockets for the browsers' door).
  set(CPACK_DEBIAN_DEBIAN_SERVER_PACKAGE_DEPENDS "quandril (= ${PROJECT_VERSION})")
  # The server plays no sound: SDL is the game's.
  set(CPACK_DEBIAN_DEBIAN_SERVER_PACKAGE_RECOMMENDS "")
  set(CPACK_DEBIAN_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/server-control/conffiles)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUANDRIL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package uses the system's C++ runtime, so that Debian's security
# updates of it reach the game; tests/package_test.sh checks it.
if(QUANDRIL_STATIC_CXX_RUNTIME)
  message(WARNING "QUANDRIL_STATIC_CXX_RUNTIME is on: a Debian package of this build would carry its own C++ runtime")
endif()
find_program(QUANDRIL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUANDRIL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

if(BUILD_TESTING)
  # Builds the packages, checks their files and starts the packaged game
  # and server.
  add_test(NAME package_deb
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
            ${CMAKE_SOURCE_DIR} ${CMAKE_COMMAND} ${QUANDRIL_HAVE_SERVER} ${QUANDRIL_HAVE_WEB_DOOR})
  # Two more builds of the game from its sources, one after the other.
  set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 900 SKIP_RETURN_CODE 77)
endif()
