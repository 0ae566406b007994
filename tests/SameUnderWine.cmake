# Runs a tool natively and its Windows build under Wine on the same input; the
# two outputs must be the same text. -DNATIVE=... -DWINDOWS=... -DWINE_SH=...
# (scripts/wine.sh) -DWINDOWS_BUILD=... -DFILE=the tool's one argument
# [-DLINES=a regular expression: only the lines it matches are compared]
execute_process(COMMAND ${NATIVE} ${FILE} OUTPUT_VARIABLE native RESULT_VARIABLE native_status)
execute_process(
  COMMAND ${WINE_SH} --build ${WINDOWS_BUILD} ${WINDOWS} ${FILE}
  OUTPUT_VARIABLE windows RESULT_VARIABLE windows_status)
string(REPLACE "\r" "" windows "${windows}")
# scripts/wine.sh's status where this machine cannot start the build's loader.
if(windows_status EQUAL 77 AND windows MATCHES " Windows build cannot run here: ")
  message(STATUS "skipped: ${windows}")
  return()
endif()
if(LINES)
  foreach(side native windows)
    string(REGEX MATCHALL "[^\n]*${LINES}[^\n]*" ${side} "${${side}}")
  endforeach()
  if(NOT native)
    message(FATAL_ERROR "no line of the native output matches '${LINES}'")
  endif()
endif()
if(NOT native_status STREQUAL windows_status OR NOT native STREQUAL windows)
  get_filename_component(name ${FILE} NAME)
  file(WRITE ${name}.native.txt "${native}")
  file(WRITE ${name}.windows.txt "${windows}")
  execute_process(COMMAND diff -u ${name}.native.txt ${name}.windows.txt)
  message(FATAL_ERROR "native (status ${native_status}) and Windows (status ${windows_status}) differ")
endif()
message(STATUS "the same ${FILE} output natively and under Wine:\n${native}")
