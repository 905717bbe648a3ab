# The Windows build (the "windows" preset, cmake/mingw-w64.cmake): the libraries that
# scripts/windows-libraries builds from Debian's sources, static linking, and Wine to run what is
# built, in a prefix of its own inside the build tree.
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-libraries
  OUTPUT_VARIABLE libraries_output
  RESULT_VARIABLE libraries_status)
if(NOT libraries_status EQUAL 0)
  message(FATAL_ERROR "scripts/windows-libraries failed")
endif()
string(STRIP "${libraries_output}" libraries_output)
string(REGEX REPLACE ".*\n" "" CONVIMAGES_WINDOWS_LIBRARIES "${libraries_output}")
# Libraries of another key (other sources, compiler or script) are found again: whatever an
# earlier configure found in the old folder is dropped from the cache.
if(DEFINED CACHE{CONVIMAGES_WINDOWS_LIBRARIES_USED}
   AND NOT CONVIMAGES_WINDOWS_LIBRARIES_USED STREQUAL CONVIMAGES_WINDOWS_LIBRARIES)
  get_cmake_property(cached CACHE_VARIABLES)
  foreach(variable IN LISTS cached)
    string(FIND "${${variable}}" "${CONVIMAGES_WINDOWS_LIBRARIES_USED}" found)
    if(NOT found EQUAL -1 OR variable MATCHES "^__pkg_config_checked_")
      unset(${variable} CACHE)
    endif()
  endforeach()
endif()
set(CONVIMAGES_WINDOWS_LIBRARIES_USED ${CONVIMAGES_WINDOWS_LIBRARIES} CACHE INTERNAL "")
list(PREPEND CMAKE_FIND_ROOT_PATH ${CONVIMAGES_WINDOWS_LIBRARIES})
set(ENV{PKG_CONFIG_LIBDIR} ${CONVIMAGES_WINDOWS_LIBRARIES}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Debian's hardening where the format has it: the stack protector (its runtime, libssp, linked
# in) and checked libc calls. The runtime is linked statically, so that each converter is one file.
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-static -static-libgcc -static-libstdc++)
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_CXX_STANDARD_LIBRARIES} -lssp")

# Wine runs the tests (and gtest_discover_tests, at build time) in a prefix of this build tree,
# never the user's ~/.wine; scripts/wine-run makes it on first use and keeps one wineserver.
set(CONVIMAGES_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CONVIMAGES_WINEPREFIX})
