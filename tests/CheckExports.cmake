# Fails unless the module's dynamic symbol table defines _mod_descrip as data
# and nothing else.
execute_process(COMMAND nm -D --defined-only ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(STRIP "${symbols}" symbols)
if(NOT symbols MATCHES "^[0-9a-f]+ [DR] _mod_descrip$")
  message(FATAL_ERROR "the module must export only _mod_descrip as data; it defines:\n${symbols}")
endif()
