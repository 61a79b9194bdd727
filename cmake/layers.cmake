# The program's layers, one static library each. A layer sees the headers of
# its own directory and of the layers it links, nothing else: each library
# publishes an include root in the build tree that holds a link to its own
# source directory only, so an include that runs upward finds no file and
# fails to build. An include taken relative to the file ("../rules/x.h")
# would get past that, so the build also refuses any include that leaves
# its folder (quandril_include_wall).
#
#   quandril_layer(<target> <dir under src/> [DEPS <targets>...] [SOURCES <files>...])
#
# Without SOURCES the layer takes every .cpp of its directory (not of
# subdirectories); SOURCES are named relative to the directory. A layer
# without sources is a header-only interface. A layer's own sources are
# built with the project's warnings (cmake/warnings.cmake, included first).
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
    list(TRANSFORM L_SOURCES PREPEND ${src_dir}/ OUTPUT_VARIABLE sources)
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
  quandril_include_wall(${target} ${dir})
endfunction()

# Before <target> builds, every source and header of src/<dir> is checked:
# an #include whose path is absolute or has a ".." part fails the build,
# naming the file and the include.
function(quandril_include_wall target dir)
  set(src_dir ${QUANDRIL_SOURCE_ROOT}/src/${dir})
  file(GLOB files CONFIGURE_DEPENDS ${src_dir}/*.cpp ${src_dir}/*.h)
  string(REPLACE "/" "_" name ${dir})
  set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.includes_checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DDIR=${src_dir} -DSTAMP=${stamp} -P ${QUANDRIL_SOURCE_ROOT}/cmake/include_wall.cmake
    DEPENDS ${files} ${QUANDRIL_SOURCE_ROOT}/cmake/include_wall.cmake
    COMMENT "Checking the includes of src/${dir}" VERBATIM)
  add_custom_target(${target}_include_wall DEPENDS ${stamp})
  add_dependencies(${target} ${target}_include_wall)
endfunction()
