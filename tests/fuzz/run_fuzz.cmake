# Runs one libFuzzer target of the clang project in SOURCE_DIR for a bounded time over its committed
# seeds (the tree's build has built it already; it is built here only where that could not be). New inputs go to a scratch folder in the build tree,
# never the repo. Every fuzz test of the tree runs through here.
#   cmake -DSOURCE_DIR=... -DTARGET=... -DBUILD_DIR=... -DCORPUS_DIR=... [-DSECONDS=20] [-DMAX_LEN=8192]
#         -P run_fuzz.cmake
if(NOT SECONDS)
  set(SECONDS 20)
endif()
if(NOT MAX_LEN)
  set(MAX_LEN 8192)
endif()
find_program(CLANGXX clang++)
if(NOT CLANGXX)
  # Reported as skipped (SKIP_REGULAR_EXPRESSION of the test).
  message(FATAL_ERROR "clang++ not found: the ${TARGET} fuzzer cannot be built here")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja -DCMAKE_CXX_COMPILER=${CLANGXX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the ${TARGET} fuzzer failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the ${TARGET} fuzzer failed (${rc})")
endif()

set(WORK ${BUILD_DIR}/corpus)
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${BUILD_DIR}/${TARGET} ${WORK} ${CORPUS_DIR}
          -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=${MAX_LEN}
          -print_final_stats=1 -artifact_prefix=${BUILD_DIR}/
  WORKING_DIRECTORY ${BUILD_DIR}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the ${TARGET} fuzzer found a failing input (see ${BUILD_DIR}/crash-* or leak-*)")
endif()
