# oz_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...> LABELS <area>)
# One entry file defining LLVMFuzzerTestOneInput over a reader of file bytes.
#   fuzz build (OZ_FUZZ, clang): the libFuzzer program fuzz_<name>.
#   test build: the same entry linked with our replay main, and the CTest test
#     fuzz_replay_<name> (labels "fuzz" and the area) that feeds it every file under
#     tests/fuzz/regressions/<name>/ and the seeds "brixel-data fuzz-seeds" writes for it.
set(OZ_FUZZ_REGRESSIONS_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz/regressions)
set(OZ_FUZZ_SEEDS_DIR ${PROJECT_BINARY_DIR}/fuzz/seeds)

function(oz_add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT F_LABELS)
    message(FATAL_ERROR "oz_add_fuzz_target(${name}): every target needs a LABELS area")
  endif()
  if(OZ_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS} oz_includes)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set_property(GLOBAL APPEND PROPERTY OZ_FUZZ_TARGETS ${name})
  else()
    add_executable(fuzz_replay_${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(fuzz_replay_${name} PRIVATE ${F_LIBS} oz_includes)
    add_test(NAME fuzz_replay_${name}
      COMMAND fuzz_replay_${name} ${OZ_FUZZ_REGRESSIONS_DIR}/${name} ${OZ_FUZZ_SEEDS_DIR}/${name})
    set_tests_properties(fuzz_replay_${name} PROPERTIES
      LABELS "fuzz;${F_LABELS}"
      FIXTURES_REQUIRED fuzz_seeds
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
