# A test tool's answer to one command line: the status it exits with, and
# one line. For status 0 the first line on stdout (of the usage, for --help)
# and nothing on stderr; for any other, one line on stderr that says why and
# nothing on stdout, so that a usage error or an input the tool cannot read
# is never taken for a run that checked something.
#   -DCOMMAND=the tool -DARGUMENTS=its arguments, a list -DSTATUS=the status
#   -DWORDS=a regular expression for that line (without its line end)
execute_process(COMMAND ${COMMAND} ${ARGUMENTS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(wanted "status ${STATUS}")
if(STATUS EQUAL 0)
  string(APPEND wanted ", a first line on stdout that matches '${WORDS}', nothing on stderr")
  string(REGEX MATCH "^[^\n]*" line "${out}")
  set(ok FALSE)
  if(err STREQUAL "" AND out MATCHES "\n" AND line MATCHES "${WORDS}")
    set(ok TRUE)
  endif()
else()
  string(APPEND wanted ", one line on stderr that matches '${WORDS}', nothing on stdout")
  string(REGEX REPLACE "\n$" "" line "${err}")
  set(ok FALSE)
  if(out STREQUAL "" AND err MATCHES "^[^\n]+\n$" AND line MATCHES "${WORDS}")
    set(ok TRUE)
  endif()
endif()
if(NOT status STREQUAL "${STATUS}" OR NOT ok)
  message(FATAL_ERROR "'${ARGUMENTS}': status ${status}, stdout '${out}', stderr '${err}'; wanted ${wanted}")
endif()
message(STATUS "'${ARGUMENTS}': status ${status}, ${line}")
