# The compiler's warnings, one list for the terminal and the web build. Each
# of the project's targets links quandril_warnings PRIVATE: the flags apply
# to its own sources and do not travel to whoever links it.
#
# QUANDRIL_WERROR turns every warning into an error; the presets turn it on,
# and so does an environment variable of the same name at the first
# configure (.ci/run sets it, so that the README's plain command is strict
# there too). Off by default, so that a newer compiler's new warnings do not
# stop a packager's build.
if(DEFINED ENV{QUANDRIL_WERROR})
  set(quandril_werror_default "$ENV{QUANDRIL_WERROR}")
else()
  set(quandril_werror_default OFF)
endif()
option(QUANDRIL_WERROR "Treat compiler warnings as errors" ${quandril_werror_default})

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
