# Fails when a vector-kernel object defines a weak or unique symbol (nm kinds
# W, w, V, v, u). The linker keeps one copy of such a symbol for the whole
# module, so a copy compiled for AVX could serve callers on processors
# without it. OBJECTS: the module's object files, separated by "|"; NM: nm;
# KERNELS: the vector kernels' names, separated by "|", each object
# Kernel<Name>.cpp's.
string(REPLACE "|" ";" objects "${OBJECTS}")
string(REPLACE "|" ";" kernels "${KERNELS}")
list(LENGTH kernels expected)
set(checked 0)
set(shared "")
foreach(object IN LISTS objects)
  if(NOT object MATCHES "/Kernel(${KERNELS})\\.cpp\\.o(bj)?$")
    continue()
  endif()
  execute_process(COMMAND ${NM} -C ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F ]* [WwVvu] ")
      string(APPEND shared "\n  ${object}: ${line}")
    endif()
  endforeach()
  math(EXPR checked "${checked} + 1")
endforeach()
if(NOT checked EQUAL expected)
  message(FATAL_ERROR "${checked} of the ${expected} vector-kernel objects (${KERNELS}) among: ${OBJECTS}")
endif()
if(NOT shared STREQUAL "")
  message(FATAL_ERROR "vector-kernel objects define weak or unique symbols:${shared}")
endif()
message(STATUS "${checked} vector-kernel objects define no weak or unique symbol")
