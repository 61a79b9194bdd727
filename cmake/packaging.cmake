# Where an installation puts the program's files, what the program is told
# about them, and the Debian package.
#
# Two layouts, one install component each:
#   cmake --install <build> [--prefix P]   the usual one under P:
#     bin/quandril, share/quandril/QUANDAT1.DAT, share/man/man6/quandril.6,
#     share/doc/quandril/{investors-guide.md,LICENSE}
#   cpack -G DEB (in the build tree)        Debian's games layout under /usr:
#     games/quandril, share/games/quandril/QUANDAT1.DAT,
#     share/man/man6/quandril.6.gz, share/doc/quandril/{investors-guide.md,copyright},
#     share/applications/quandril.desktop, share/metainfo/org.quandril.Quandril.metainfo.xml
# The package's component is left out of a plain install. The program looks
# for its data relative to its own binary in either layout, so an
# installation may be moved as a whole.

set(QUANDRIL_BINDIR ${CMAKE_INSTALL_BINDIR})
set(QUANDRIL_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/quandril)
set(QUANDRIL_GAMES_BINDIR games)
set(QUANDRIL_GAMES_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/games/quandril)
set(QUANDRIL_DOC_SUBDIR ${CMAKE_INSTALL_DATADIR}/doc/quandril)
set(QUANDRIL_DEB_PREFIX /usr)

target_compile_definitions(quandril_platform_terminal PRIVATE
  QUANDRIL_BINDIR="${QUANDRIL_BINDIR}"
  QUANDRIL_DATA_SUBDIR="${QUANDRIL_DATA_SUBDIR}"
  QUANDRIL_GAMES_BINDIR="${QUANDRIL_GAMES_BINDIR}"
  QUANDRIL_GAMES_DATA_SUBDIR="${QUANDRIL_GAMES_DATA_SUBDIR}"
  QUANDRIL_DOC_SUBDIR="${QUANDRIL_DOC_SUBDIR}"
  QUANDRIL_SOURCE_GUIDE="${CMAKE_SOURCE_DIR}/docs/investors-guide.md")

# The man page names the version, the date and the paths of its own layout.
# The date follows SOURCE_DATE_EPOCH when that is set.
string(TIMESTAMP QUANDRIL_MAN_DATE "%Y-%m-%d" UTC)
set(QUANDRIL_RELEASE_DATE ${QUANDRIL_MAN_DATE})

set(QUANDRIL_MAN_DATA_DIR ${CMAKE_INSTALL_PREFIX}/${QUANDRIL_DATA_SUBDIR})
set(QUANDRIL_MAN_DOC_DIR ${CMAKE_INSTALL_PREFIX}/${QUANDRIL_DOC_SUBDIR})
set(QUANDRIL_MAN_LICENCE_FILE LICENSE)
configure_file(docs/quandril.6.in ${CMAKE_BINARY_DIR}/quandril.6 @ONLY)

set(QUANDRIL_MAN_DATA_DIR ${QUANDRIL_DEB_PREFIX}/${QUANDRIL_GAMES_DATA_SUBDIR})
set(QUANDRIL_MAN_DOC_DIR ${QUANDRIL_DEB_PREFIX}/${QUANDRIL_DOC_SUBDIR})
set(QUANDRIL_MAN_LICENCE_FILE copyright)
configure_file(docs/quandril.6.in ${CMAKE_BINARY_DIR}/package/quandril.6 @ONLY)

configure_file(packaging/org.quandril.Quandril.metainfo.xml.in ${CMAKE_BINARY_DIR}/package/org.quandril.Quandril.metainfo.xml @ONLY)

# Debian keeps man pages compressed, without a name or time stamp inside.
find_program(QUANDRIL_GZIP gzip)
set(QUANDRIL_DEB_MAN ${CMAKE_BINARY_DIR}/package/quandril.6)
if(QUANDRIL_GZIP)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/quandril.6.gz
    COMMAND ${QUANDRIL_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/package/quandril.6
    DEPENDS ${CMAKE_BINARY_DIR}/package/quandril.6)
  add_custom_target(quandril_package_man ALL DEPENDS ${CMAKE_BINARY_DIR}/package/quandril.6.gz)
  set(QUANDRIL_DEB_MAN ${CMAKE_BINARY_DIR}/package/quandril.6.gz)
endif()

# --- the usual layout ---
install(TARGETS quandril RUNTIME DESTINATION ${QUANDRIL_BINDIR})
install(FILES data/QUANDAT1.DAT DESTINATION ${QUANDRIL_DATA_SUBDIR})
install(FILES ${CMAKE_BINARY_DIR}/quandril.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES docs/investors-guide.md LICENSE DESTINATION ${QUANDRIL_DOC_SUBDIR})
# The network server beside the game, where it is built (not in the
# Debian package, which would then need libssh).
if(QUANDRIL_HAVE_SERVER)
  configure_file(docs/quandril-server.6.in ${CMAKE_BINARY_DIR}/quandril-server.6 @ONLY)
  install(TARGETS quandril-server RUNTIME DESTINATION ${QUANDRIL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/quandril-server.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# --- Debian's games layout, for the package only ---
set(QUANDRIL_DEB COMPONENT debian EXCLUDE_FROM_ALL)
install(TARGETS quandril RUNTIME DESTINATION ${QUANDRIL_GAMES_BINDIR} ${QUANDRIL_DEB})
install(FILES data/QUANDAT1.DAT DESTINATION ${QUANDRIL_GAMES_DATA_SUBDIR} ${QUANDRIL_DEB})
install(FILES ${QUANDRIL_DEB_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 ${QUANDRIL_DEB})
install(FILES docs/investors-guide.md packaging/copyright DESTINATION ${QUANDRIL_DOC_SUBDIR} ${QUANDRIL_DEB})
install(FILES packaging/quandril.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications ${QUANDRIL_DEB})
install(FILES ${CMAKE_BINARY_DIR}/package/org.quandril.Quandril.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo ${QUANDRIL_DEB})

set(QUANDRIL_PACKAGE_MAINTAINER "the Quandril authors <quandril@invalid>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quandril)
set(CPACK_PACKAGE_VENDOR "the Quandril authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "investment game for one to four traders on a text screen")
set(CPACK_PACKAGE_DESCRIPTION
  "One to four traders share the keyboard for fifteen years of quarterly market
reports, each starting with $1,000,000 and trying to reach $10 million by
buying and selling stocks, real estate, metals and the money market. The game
runs in a terminal of at least 40 columns and 25 rows.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${QUANDRIL_DEB_PREFIX})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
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
  # Builds the package, checks its files and starts the packaged game.
  add_test(NAME package_deb
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND})
  set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()
