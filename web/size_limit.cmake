# Fails when FILE is larger than LIMIT bytes, saying both.
#   cmake -DFILE=<file> -DLIMIT=<bytes> -P size_limit.cmake
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "${FILE}: missing (build the web preset first)")
endif()
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE}: ${size} bytes, more than the ${LIMIT} allowed")
endif()
message(STATUS "${FILE}: ${size} bytes of the ${LIMIT} allowed")
