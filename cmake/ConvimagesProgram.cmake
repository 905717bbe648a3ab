# Declares one of the four programs, all built alike: its window (Form1) as a library with its
# icons compiled in, the program itself, installed beside the converters, and its tests (those
# of its window, its start where no display can be opened, and its command line).
#
#   convimages_program(NAME ravelin OUTPUT Ravelin
#                      ICONS icons/ravelin-32.xpm icons/ravelin-16.xpm
#                      [SOURCES file...] [TEST_LIBRARIES lib...] [CONVERTERS target...])
#
# SOURCES are the window's own units beside form1.cpp.
#
# The program depends on the converter targets named in CONVERTERS, so that building it builds
# what it starts; its tests have their paths (convimages_use_converters).
function(convimages_program)
  cmake_parse_arguments(PROGRAM "" "NAME;OUTPUT" "ICONS;SOURCES;TEST_LIBRARIES;CONVERTERS" ${ARGN})
  set(name ${PROGRAM_NAME})

  add_library(${name}_form STATIC form1.cpp ${PROGRAM_SOURCES})
  set_target_properties(${name}_form PROPERTIES AUTOMOC ON)
  convimages_publish_headers(${name}_form ${name})
  target_link_libraries(${name}_form PUBLIC frame)
  qt_add_resources(${name}_form ${name}_icons PREFIX / BASE ${PROJECT_SOURCE_DIR}
                   FILES ${PROGRAM_ICONS})

  add_executable(${name} main.cpp)
  # The icons' full paths stay with the program for its desktop entry's pictures.
  list(TRANSFORM PROGRAM_ICONS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE icon_paths)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${PROGRAM_OUTPUT}
                                           CONVIMAGES_ICONS "${icon_paths}")
  target_link_libraries(${name} PRIVATE ${name}_form)
  if(PROGRAM_CONVERTERS)
    add_dependencies(${name} ${PROGRAM_CONVERTERS})
  endif()
  if(WIN32)
    # A window program: the system opens no console for it, with its icon and version. Its
    # window's tests on Windows lie in tests/windows/, run under Wine.
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
    convimages_windows_resources(${name} ${PROGRAM_OUTPUT} "${icon_paths}")
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/form1_test.cpp)
      add_executable(${name}_tests tests/windows/form1_test.cpp)
      target_link_libraries(${name}_tests PRIVATE ${name}_form frame_testing)
      convimages_use_converters(${name}_tests PRIVATE ${PROGRAM_CONVERTERS})
      # A program's tests share the prefix's C:\windows\temp, where Ravelin and Tassock keep
      # their results under fixed names: they run one at a time.
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                           PROPERTIES RESOURCE_LOCK ${name}.windows_temp)
    endif()
    return()
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CONVIMAGES_INSTALL_DIR})
  add_test(NAME ${name}.no_display
           COMMAND ${PROJECT_SOURCE_DIR}/tests/no_display $<TARGET_FILE:${name}>)
  add_test(NAME ${name}.command_line
           COMMAND ${PROJECT_SOURCE_DIR}/tests/command_line $<TARGET_FILE:${name}>
                   ${PROGRAM_OUTPUT} ${PROJECT_VERSION})
  add_test(NAME ${name}.no_data_home
           COMMAND ${PROJECT_SOURCE_DIR}/tests/no_data_home $<TARGET_FILE:${name}>)

  add_executable(${name}_tests tests/form1_test.cpp)
  target_link_libraries(${name}_tests PRIVATE ${name}_form frame_testing ${PROGRAM_TEST_LIBRARIES})
  if(PROGRAM_CONVERTERS)
    convimages_use_converters(${name}_tests PRIVATE ${PROGRAM_CONVERTERS})
  endif()
  gtest_discover_tests(${name}_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
                       DISCOVERY_TIMEOUT 60)
endfunction()
