# Kernel part 2: registry, processes, mutexes, sockets, pipes, data protection, crash
# handling, multimedia timers, system information.
add_executable(kernel2_child ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel2_child.cpp)
set_target_properties(kernel2_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN} BUILD_RPATH "${ZY_DIST}")
target_link_libraries(kernel2_child PRIVATE plat_kernel zytest)

zy_test(plat_kernel2_tests LABEL platform-kernel2
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel2_winsock.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel2_process.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel2_registry.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel2_misc.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel2_pipe.cpp
  LIBS plat_kernel)
add_dependencies(plat_kernel2_tests kernel2_child)
target_compile_definitions(plat_kernel2_tests PRIVATE "KERNEL2_CHILD=(std::string(ZY_TEST_BIN_DIR)+\"/kernel2_child\")")
