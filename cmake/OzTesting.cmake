# oz_add_test(<name> [WHOLE_PROGRAM] SOURCES <files...> LIBS <targets...> LABELS <labels...>
#             [ALONE <test names...>])
# One GoogleTest executable; each of its tests becomes a CTest test carrying the labels.
# Every test names its area (engine, render, scene, sound, music, gui, game, shell,
# launcher, tools); tests that need a display also carry "display".
include(GoogleTest)
find_package(GTest REQUIRED)

# The test programs' own sources take most of the test build: they are compiled without
# optimisation, with line tables only (enough for the sanitizers' reports) and without
# the undefined-behaviour checks (AddressSanitizer stays), and share one precompiled
# GoogleTest header. The code they test keeps every check of its build.
set(OZ_TEST_OWN_OPTIONS $<$<CONFIG:Debug>:-O0 -g1> -fno-sanitize=undefined)

function(oz_test_pch)
  if(TARGET oz_test_pch)
    return()
  endif()
  set(anchor "${PROJECT_BINARY_DIR}/oz_test_pch.cpp")
  if(NOT EXISTS "${anchor}")
    file(WRITE "${anchor}" "// The precompiled header's own object.\n")
  endif()
  add_library(oz_test_pch OBJECT "${anchor}")
  target_link_libraries(oz_test_pch PRIVATE GTest::gtest GTest::gmock oz_includes)
  target_compile_definitions(oz_test_pch PRIVATE OZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OZ_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_compile_options(oz_test_pch PRIVATE ${OZ_TEST_OWN_OPTIONS})
  target_precompile_headers(oz_test_pch PRIVATE
    <gmock/gmock.h> <gtest/gtest.h>
    <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory> <string> <vector>)
endfunction()

function(oz_add_test name)
  cmake_parse_arguments(T "WHOLE_PROGRAM" "" "SOURCES;LIBS;LABELS;ALONE" ${ARGN})
  if(NOT T_LABELS)
    message(FATAL_ERROR "oz_add_test(${name}): every test needs a LABELS area")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main oz_includes)
  target_compile_definitions(${name} PRIVATE OZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OZ_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_compile_options(${name} PRIVATE ${OZ_TEST_OWN_OPTIONS})
  oz_test_pch()
  target_precompile_headers(${name} REUSE_FROM oz_test_pch)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_LIST ${name}_TESTS)
  # The discovery flattens its PROPERTIES into one list, which loses a second label; the
  # properties are set on the discovered tests afterwards instead. Tests that open
  # windows each take a display of their own from ctest's "displays" resource (its input
  # focus and pointer with it; see tests/support/ctest_display.cpp), so they run in
  # parallel when scripts/test hands ctest its spec of displays.
  set(extra_properties "")
  if("display" IN_LIST T_LABELS)
    set(extra_properties "RESOURCE_GROUPS displays:1")
    target_link_libraries(${name} PRIVATE oz_test_display)
  endif()
  # A test that runs the whole program (its renderer's threads, the sanitizers) counts as
  # three jobs, so that few of them share the machine and slow screens stay in time.
  if(T_WHOLE_PROGRAM)
    string(APPEND extra_properties " PROCESSORS 3")
    target_link_libraries(${name} PRIVATE oz_test_x_grab)
  endif()
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\" ${extra_properties})\n"
    "endif()\n")
  # ALONE names tests that judge what a real-time thread produced: they run with nothing
  # else on the machine, since a loaded machine delays the thread and spoils the result.
  foreach(alone IN LISTS T_ALONE)
    file(APPEND "${properties_file}"
      "list(FIND ${name}_TESTS \"${alone}\" at)\n"
      "if(NOT ${name}_TESTS)\n"
      "elseif(at EQUAL -1)\n"
      "  message(FATAL_ERROR \"${name}: no test ${alone} to run alone\")\n"
      "else()\n"
      "  set_tests_properties(\"${alone}\" PROPERTIES RUN_SERIAL TRUE)\n"
      "endif()\n")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
