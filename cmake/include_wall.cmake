# Run as a script (cmake -DDIR=<folder> -DSTAMP=<file> -P include_wall.cmake):
# fails when a source or header of DIR includes a file by a path that leaves
# DIR (a ".." part, or an absolute path). The compiler takes such a path
# relative to the including file and would find another layer's header past
# the layer's include root. Writes STAMP when every include is good.
file(GLOB files ${DIR}/*.cpp ${DIR}/*.h)
set(refused "")
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
      set(path "${CMAKE_MATCH_1}")
      if(path MATCHES "(^|/)\\.\\.(/|$)" OR IS_ABSOLUTE "${path}")
        string(APPEND refused "\n  ${file}: #include \"${path}\"")
      endif()
    endif()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "An include may not leave its folder; name another layer's header by its path from src/ "
                      "(e.g. \"rules/game_state.h\"), which the layer's include root allows only for the layers it links:${refused}")
endif()
file(TOUCH ${STAMP})
