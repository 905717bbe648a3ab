# The Windows build (the "windows" preset, cmake/mingw-w64.cmake): the libraries that
# scripts/windows-libraries builds and Qt that scripts/windows-qt builds from Debian's sources,
# and Wine to run what is built, in a prefix of its own inside the build tree.

# Runs one of the scripts that build a prefix (it builds only when its cache lacks one) and sets
# variable to the prefix it prints last. Whatever an earlier configure found in another folder
# of that script (other sources, compiler or script) is dropped from the cache and found again.
function(convimages_windows_prefix script variable)
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/${script}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/${script} failed")
  endif()
  string(STRIP "${output}" output)
  string(REGEX REPLACE ".*\n" "" prefix "${output}")
  if(DEFINED CACHE{${variable}_USED} AND NOT ${variable}_USED STREQUAL prefix)
    get_cmake_property(cached CACHE_VARIABLES)
    foreach(cached_variable IN LISTS cached)
      string(FIND "${${cached_variable}}" "${${variable}_USED}" found)
      if(NOT found EQUAL -1 OR cached_variable MATCHES "^__pkg_config_checked_")
        unset(${cached_variable} CACHE)
      endif()
    endforeach()
  endif()
  set(${variable}_USED ${prefix} CACHE INTERNAL "")
  set(${variable} ${prefix} PARENT_SCOPE)
endfunction()

convimages_windows_prefix(windows-libraries CONVIMAGES_WINDOWS_LIBRARIES)
convimages_windows_prefix(windows-qt CONVIMAGES_WINDOWS_QT)
list(PREPEND CMAKE_FIND_ROOT_PATH ${CONVIMAGES_WINDOWS_LIBRARIES} ${CONVIMAGES_WINDOWS_QT})
set(ENV{PKG_CONFIG_LIBDIR} ${CONVIMAGES_WINDOWS_LIBRARIES}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Qt's tools (moc, rcc, uic) are this machine's, of the same version as the Windows Qt.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# MinGW's errno.h has no ESTALE, the number of a file that is no longer the one a program made,
# nor EDQUOT, a disk quota spent, which Ravelin names beside a full disk: numbers beyond all of
# its own.
add_compile_definitions(ESTALE=1000 EDQUOT=1001)

# Debian's hardening where the format has it: the stack protector (its runtime, libssp, linked
# in) and checked libc calls.
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_CXX_STANDARD_LIBRARIES} -l:libssp.a")
# The runtime is linked statically, so that each converter is one file; a program linked with
# Qt (a target whose libraries say CONVIMAGES_QT_RUNTIME, as the frame does) shares Qt's runtime
# DLLs instead, one copy of the C++ library for both.
add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:CONVIMAGES_QT_RUNTIME>>>:-static;-static-libgcc;-static-libstdc++>")

# Qt's DLLs, the compiler's runtime DLLs and the plugins the programs load, beside the programs
# and the tests in the build's bin folder, as they will lie beside them once installed; with
# Qt's French texts (Debian's qt6-translations-l10n, of the same version) in translations\,
# where qt.conf tells Qt to look. CONVIMAGES_WINDOWS_RUNTIME lists what the programs need, each
# as "source|path in the folder", which the installer ships too (packaging/windows); the tests
# also need QtTest and the offscreen and minimal platforms.
set(CONVIMAGES_WINDOWS_RUNTIME)
set(test_runtime)
file(GLOB qt_dlls ${CONVIMAGES_WINDOWS_QT}/bin/*.dll)
foreach(dll IN LISTS qt_dlls)
  get_filename_component(name ${dll} NAME)
  if(name STREQUAL "Qt6Test.dll")
    list(APPEND test_runtime "${dll}|${name}")
  else()
    list(APPEND CONVIMAGES_WINDOWS_RUNTIME "${dll}|${name}")
  endif()
endforeach()
foreach(plugin platforms/qwindows styles/qwindowsvistastyle)
  list(APPEND CONVIMAGES_WINDOWS_RUNTIME
       "${CONVIMAGES_WINDOWS_QT}/plugins/${plugin}.dll|${plugin}.dll")
endforeach()
foreach(plugin platforms/qoffscreen platforms/qminimal)
  list(APPEND test_runtime "${CONVIMAGES_WINDOWS_QT}/plugins/${plugin}.dll|${plugin}.dll")
endforeach()
list(APPEND CONVIMAGES_WINDOWS_RUNTIME
     "/usr/share/qt6/translations/qtbase_fr.qm|translations/qtbase_fr.qm"
     "${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf|qt.conf")
set(qt_copies)
foreach(entry IN LISTS CONVIMAGES_WINDOWS_RUNTIME test_runtime)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 source)
  list(GET parts 1 relative)
  set(copy ${CMAKE_BINARY_DIR}/bin/${relative})
  add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                     DEPENDS ${source} VERBATIM)
  list(APPEND qt_copies ${copy})
endforeach()
add_custom_target(windows_qt_runtime ALL DEPENDS ${qt_copies})

# Wine runs the tests (and gtest_discover_tests, at build time) in a prefix of this build tree,
# never the user's ~/.wine; scripts/wine-run makes it on first use and keeps one wineserver.
set(CONVIMAGES_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CONVIMAGES_WINEPREFIX})

# What the Windows build runs on this machine (packaging/windows/host): built with this machine's
# compiler and Qt, which draws the SVG icons that the Windows Qt cannot read.
include(ExternalProject)
set(CONVIMAGES_ICON_TO_ICO ${CMAKE_BINARY_DIR}/host/icon_to_ico)
ExternalProject_Add(host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/packaging/windows/host
  BINARY_DIR ${CMAKE_BINARY_DIR}/host
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${CONVIMAGES_ICON_TO_ICO})

# A program's resources: its icon, made of its SVG drawing and its XPM pictures (shown by Explorer,
# the Start menu and « Ouvrir avec »), and its version, whose description names it there.
enable_language(RC)
function(convimages_windows_resources target program pictures)
  string(TOLOWER ${program} drawing)
  set(drawing ${PROJECT_SOURCE_DIR}/packaging/icons/${drawing}.svg)
  set(ICON ${CMAKE_BINARY_DIR}/icons/${program}.ico)
  add_custom_command(OUTPUT ${ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${CONVIMAGES_ICON_TO_ICO} ${ICON} ${drawing} ${pictures}
    DEPENDS host_tools ${CONVIMAGES_ICON_TO_ICO} ${drawing} ${pictures} VERBATIM)
  set(NAME ${program})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ICON})
  target_sources(${target} PRIVATE ${rc})
endfunction()

# The Linux build whose converters the tests compare the Windows outputs with.
if(NOT CONVIMAGES_LINUX_BUILD)
  set(CONVIMAGES_LINUX_BUILD ${PROJECT_SOURCE_DIR}/build/default)
endif()
