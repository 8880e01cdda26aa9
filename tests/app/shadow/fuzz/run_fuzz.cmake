# Builds the parser fuzzer with clang when needed and runs it for a bounded time over the
# committed seed corpus. New inputs go to a scratch folder in the build tree, never the repo.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DCORPUS_DIR=... [-DSECONDS=20] -P run_fuzz.cmake
if(NOT SECONDS)
  set(SECONDS 20)
endif()
find_program(CLANGXX clang++)
if(NOT CLANGXX)
  # Reported as skipped (SKIP_REGULAR_EXPRESSION of the test).
  message(FATAL_ERROR "clang++ not found: the parser fuzzer cannot be built here")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja -DCMAKE_CXX_COMPILER=${CLANGXX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the fuzzer failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the fuzzer failed (${rc})")
endif()

set(WORK ${BUILD_DIR}/corpus)
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${BUILD_DIR}/shadow_parser_fuzz ${WORK} ${CORPUS_DIR}
          -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=16384
          -print_final_stats=1 -artifact_prefix=${BUILD_DIR}/
  WORKING_DIRECTORY ${BUILD_DIR}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the parser fuzzer found a failing input (see ${BUILD_DIR}/crash-* or leak-*)")
endif()
