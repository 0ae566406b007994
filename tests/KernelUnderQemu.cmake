# Runs the native build as an older processor under qemu-user, so the kernel
# choice is checked on processors this machine is not: curvetally-totals
# must name the kernel that processor gets and give every corpus scene the
# independent reference's bits, and curvetally-host with the real module file
# the reference's text on the scenes matching HOST_SCENES. A kernel chosen
# or compiled for more than the processor has, or than its system saves the
# registers of (CPU=Haswell,-xsave reports AVX2 with XSAVE off), ends in an
# illegal instruction.
# -DQEMU=qemu-x86_64 (looked up when the test runs) -DCPU=Nehalem -DKERNEL=sse2
# -DTOTALS=... -DHOST=... -DMODULE=... -DCORPUS=tests/corpus -DHOST_SCENES=REGEX
# -DSANITIZER=address,... when the programs were built with sanitizers.
# "not checked:" is the test's SKIP_REGULAR_EXPRESSION: reported skipped, never passed.
cmake_minimum_required(VERSION 3.25)  # lists keep their empty elements
if(SANITIZER)
  # A program built with AddressSanitizer does not run under qemu-user: one
  # run grew to 24 GB resident in a minute, when the kernel killed it.
  message(NOTICE "not checked: built with ${SANITIZER}, which qemu-user cannot run (the native build checks it)")
  return()
endif()
find_program(qemu_program ${QEMU})
if(NOT qemu_program)
  message(NOTICE "not checked: ${QEMU} is missing (Debian package qemu-user), so no ${CPU} can be emulated")
  return()
endif()
set(run ${qemu_program} -cpu ${CPU})

file(STRINGS ${CORPUS}/manifest.txt entries REGEX "^scenes/")
set(scenes "")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "^scenes/([^ ]+) ([^ ]+) (.*)$" entry "${entry}")
  list(APPEND scenes ${CORPUS}/scenes/${CMAKE_MATCH_1})
  set(bits_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  set(text_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
endforeach()
list(LENGTH scenes count)
if(count EQUAL 0)
  message(FATAL_ERROR "no scene in ${CORPUS}/manifest.txt")
endif()

set(failures "")
execute_process(COMMAND ${run} ${TOTALS} --kernel ${scenes}
  OUTPUT_VARIABLE totals ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "curvetally-totals as a ${CPU}: status ${status}\n${errors}\n${totals}")
endif()
string(REPLACE "\n" ";" lines "${totals}")
list(POP_FRONT lines chosen)
if(NOT chosen STREQUAL "kernel ${KERNEL}")
  string(APPEND failures "\n  a ${CPU} should run the ${KERNEL} kernel; the command chose: ${chosen}")
endif()
set(checked 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  # NAME shipped 0xBITS reference 0xBITS VALUE; a NaN's bits vary, its value reads "nan".
  if(NOT line MATCHES "^([^ ]+) shipped (0x[0-9a-f]+) reference 0x[0-9a-f]+ ([^ ]+)$")
    string(APPEND failures "\n  unexpected line: ${line}")
    continue()
  endif()
  set(got ${CMAKE_MATCH_2})
  if(CMAKE_MATCH_3 STREQUAL "nan")
    set(got nan)
  endif()
  if(NOT DEFINED bits_${CMAKE_MATCH_1} OR NOT got STREQUAL bits_${CMAKE_MATCH_1})
    string(APPEND failures "\n  ${CMAKE_MATCH_1}: ${got}, the reference ${bits_${CMAKE_MATCH_1}}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
if(NOT checked EQUAL count)
  string(APPEND failures "\n  ${checked} totals for the ${count} scenes")
endif()

# The module file on its own: it chooses its kernel as the tool does.
set(hosted 0)
foreach(scene IN LISTS scenes)
  get_filename_component(name ${scene} NAME)
  if(NOT name MATCHES "${HOST_SCENES}")
    continue()
  endif()
  execute_process(COMMAND ${run} ${HOST} --module ${MODULE} ${scene}
    OUTPUT_VARIABLE shown ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT shown STREQUAL "Total length of curves: ${text_${name}}\n")
    string(APPEND failures "\n  curvetally-host on ${name}: status ${status}, shown: ${shown}${errors}")
  endif()
  math(EXPR hosted "${hosted} + 1")
endforeach()
if(hosted EQUAL 0)
  string(APPEND failures "\n  no scene matches ${HOST_SCENES}")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "as a ${CPU} (${qemu_program}):${failures}")
endif()
message(STATUS "as a ${CPU}: the ${KERNEL} kernel, the reference's bits on ${count} scenes, its text on ${hosted}")
