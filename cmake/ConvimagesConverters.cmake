# The converters as converters/CMakeLists.txt declares them, each "target=file name", for the
# folders added after it (the tests, the package).
function(convimages_converters out)
  get_directory_property(entries DIRECTORY ${PROJECT_SOURCE_DIR}/converters DEFINITION CONVERTERS)
  if(NOT entries)
    message(FATAL_ERROR "converters/CMakeLists.txt declares no CONVERTERS")
  endif()
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

# Gives target the converters it runs, as entries of that list or bare target names: each is
# built before target, and reaches its code as a definition of its target's upper-case name
# (GIF2BMP="path of Gif2bmp.exe"); an entry also gives its file name (GIF2BMP_NAME="Gif2bmp.exe").
# A name that is no target fails when the build is generated.
#
#   convimages_use_converters(target PRIVATE|PUBLIC converter...)
function(convimages_use_converters target scope)
  foreach(entry IN LISTS ARGN)
    string(REGEX REPLACE "=.*$" "" converter ${entry})
    string(TOUPPER ${converter} definition)
    target_compile_definitions(${target} ${scope} ${definition}="$<TARGET_FILE:${converter}>")
    if(entry MATCHES "=(.+)$")
      target_compile_definitions(${target} ${scope} ${definition}_NAME="${CMAKE_MATCH_1}")
    endif()
    add_dependencies(${target} ${converter})
  endforeach()
endfunction()
