# The test command's summary line counts what ctest itself reports: runs a
# project of known results and reads its JUnit file with the summary script.
# -DSOURCE=tests/summary -DBUILD=a scratch folder -DSUMMARY=scripts/ctest-summary.sh
file(REMOVE_RECURSE ${BUILD})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --output-junit ${BUILD}/junit.xml WORKING_DIRECTORY ${BUILD}
                OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${SUMMARY} ${BUILD}/junit.xml ${BUILD}/junit.xml OUTPUT_VARIABLE line COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${BUILD})
set(expected "tests: 4 passed, 2 failed, 4 skipped\n")
if(NOT line STREQUAL expected)
  message(FATAL_ERROR "the summary says '${line}', not '${expected}'")
endif()
