# curvetally_memory: what the module holds after a large selection, one
# shape a process. Built by the benchmark's builds and by the tests' (whose
# table of the tools' answers runs it), from this one definition.
add_executable(curvetally_memory ${CMAKE_CURRENT_LIST_DIR}/MemoryMain.cpp ${CMAKE_CURRENT_LIST_DIR}/SyntheticScenes.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/CountingAllocator.cpp)
target_link_libraries(curvetally_memory PRIVATE curvetally_replaced_new curvetally_inprocess)
target_compile_definitions(curvetally_memory PRIVATE CURVETALLY_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
curvetally_link_static_runtime(curvetally_memory)
