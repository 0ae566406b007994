# A tool given nothing to do fails with status 2 and says so, rather than
# checking nothing and reporting success. -DCOMMAND=the tool -DARGUMENT=what
# it is given -DWORDS=a regular expression its stderr must match
execute_process(COMMAND ${COMMAND} ${ARGUMENT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "${WORDS}" OR NOT out STREQUAL "")
  message(FATAL_ERROR "'${ARGUMENT}': status ${status} (wanted 2), stdout '${out}' (wanted none), stderr '${err}' "
                      "(wanted a match for '${WORDS}')")
endif()
message(STATUS "'${ARGUMENT}': status 2, ${err}")
