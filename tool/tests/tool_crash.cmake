add_executable(tool_crash_child ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_crash_child.cpp)
set_target_properties(tool_crash_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN} BUILD_RPATH "${ZY_DIST}")
target_link_libraries(tool_crash_child PRIVATE TOOL zytest)

zy_test(test_tool_crash LABEL tool-crash
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_window.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_memtrack.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_func.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_crash.cpp
  LIBS TOOL zytest)
add_dependencies(test_tool_crash tool_crash_child Dumpora)
