# Platform code lives in pairs of small files, `name_posix.cpp` and `name_win32.cpp`; each target
# compiles the side for the platform it is built for.
function(brimlow_platform_sources var)
  if(WIN32)
    list(FILTER ${var} EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER ${var} EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()
