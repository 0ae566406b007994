# The project configures, its tests found, under a temporary folder whose
# name has quotes and an apostrophe, which CMake's reading of the
# compilers' link line cannot take (CMakeLists.txt).
#   -DSOURCE=the source tree -DWORK=an empty folder of the test's own
file(REMOVE_RECURSE ${WORK})
set(temporary "${WORK}/a person's \"temporary\" folder")
file(MAKE_DIRECTORY "${temporary}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${temporary}"
          ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DCURVETALLY_TESTS=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring under TMPDIR=${temporary} failed (${status}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "configured under TMPDIR=${temporary}")
