# The command-line tests remove their temporary folder, whether they pass or
# fail, and those a killed run of any of the suite's programs left (a process
# number no process has: above any pid_max). -DTESTS=the cli_tests program -DFOLDER=an empty folder for TMPDIR
# [-DFILTER=the cases to run, a Google Test filter]
if(NOT FILTER)
  set(FILTER Rows/Cli.Holds/error_*)
endif()
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
# A host that always fails ("false") makes every case fail.
foreach(host "" "false")
  file(MAKE_DIRECTORY ${FOLDER}/curvetally-run-99999999/left ${FOLDER}/curvetally-cli-large-99999999/left)
  execute_process(
    COMMAND env TMPDIR=${FOLDER} CURVETALLY_HOST_PROGRAM=${host} ${TESTS} --gtest_filter=${FILTER}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  file(GLOB left ${FOLDER}/*)
  message(STATUS "host '${host}': the tests exited with ${status}, leaving '${left}'")
  if(host STREQUAL "false" AND status EQUAL 0)
    message(FATAL_ERROR "the tests passed with a host that always fails")
  endif()
  if(left)
    message(FATAL_ERROR "the tests left ${left}")
  endif()
endforeach()
file(REMOVE_RECURSE ${FOLDER})
