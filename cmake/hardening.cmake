# Release builds are compiled and linked with the flags of Debian's
# hardening (dpkg-buildflags with hardening=+all: checked buffer functions,
# stack protection, read-only relocations bound at start), and keep no path
# of the source or build tree (in debug information, __FILE__ or the build
# ID), so that the same commit builds the same program in any directory.
option(QUANDRIL_HARDENING "Debian's hardening and path-free flags in release builds" ON)
if(QUANDRIL_HARDENING AND NOT QUANDRIL_SANITIZE AND NOT QUANDRIL_FUZZ)
  set(quandril_release "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options(
    "$<${quandril_release}:-D_FORTIFY_SOURCE=2>"
    "$<${quandril_release}:-fstack-protector-strong>"
    "$<${quandril_release}:-Wformat>"
    "$<${quandril_release}:-Werror=format-security>"
    # The build tree last: it may lie inside the source tree, and the last
    # matching map wins.
    "$<${quandril_release}:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
    "$<${quandril_release}:-ffile-prefix-map=${CMAKE_BINARY_DIR}=.>")
  add_link_options("$<${quandril_release}:LINKER:-z,relro>" "$<${quandril_release}:LINKER:-z,now>")
endif()
