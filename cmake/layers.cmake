# The program's layers, one static library each. A layer sees the headers of
# its own directory and of the layers it links, nothing else: each library
# publishes an include root in the build tree that holds a link to its own
# source directory only, so an include that runs upward finds no file and
# fails to build.
#
#   quandril_layer(<target> <dir under src/> [DEPS <targets>...] [SOURCES <files>...])
#
# Without SOURCES the layer takes every .cpp of its directory (not of
# subdirectories). A layer without sources is a header-only interface.
# A layer's own sources are built with the project's warnings
# (cmake/warnings.cmake, included first).
function(quandril_layer target dir)
  cmake_parse_arguments(PARSE_ARGV 2 L "" "" "DEPS;SOURCES;EXCLUDE")
  set(src_dir ${QUANDRIL_SOURCE_ROOT}/src/${dir})
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${root}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${dir})
    file(CREATE_LINK ${src_dir} ${root}/${dir} SYMBOLIC)
  endif()

  if(L_SOURCES)
    set(sources ${L_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${src_dir}/*.cpp)
  endif()
  foreach(pattern ${L_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()

  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${L_DEPS} PRIVATE quandril_warnings)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${L_DEPS})
  endif()
endfunction()
