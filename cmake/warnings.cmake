# The compiler's warnings, one list for the terminal and the web build. Each
# of the project's targets links quandril_warnings PRIVATE: the flags apply
# to its own sources and do not travel to whoever links it, and code that is
# not ours (GoogleTest, SDL's headers, the C++ library) is not judged by them.
#
# QUANDRIL_WERROR turns every warning into an error; CI and the presets turn
# it on, so that a warning cannot land. Off by default, so that a newer
# compiler's new warnings do not stop a packager's build.
option(QUANDRIL_WERROR "Treat compiler warnings as errors" OFF)

if(NOT TARGET quandril_warnings)
  add_library(quandril_warnings INTERFACE)
  target_compile_options(quandril_warnings INTERFACE
    -Wall -Wextra
    # Floating-point values silently widened or cut to integers.
    -Wdouble-promotion -Wfloat-conversion
    # A name that hides another, and a signed value read as unsigned (or the
    # reverse) without saying so.
    -Wshadow -Wsign-conversion
    # A step or entry added without its case in a dispatching switch.
    -Werror=switch
    $<$<BOOL:${QUANDRIL_WERROR}>:-Werror>)
endif()
