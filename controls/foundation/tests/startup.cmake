# The library's start and release, run in child processes from copies of the program folder.
# The child finds its libraries beside itself, as the program does.
add_executable(zyctl_startup_child ${CMAKE_CURRENT_SOURCE_DIR}/tests/startup_child.cpp)
set_target_properties(zyctl_startup_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN}
  BUILD_RPATH "\$ORIGIN")
target_link_libraries(zyctl_startup_child PRIVATE ZYControls)
zy_test_flags(zyctl_startup_child)
zy_test(controls_startup_tests LABEL controls-lists SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/startup_dll.cpp
  LIBS ZYControls)
add_dependencies(controls_startup_tests zyctl_startup_child)
