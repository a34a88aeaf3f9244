zy_test(test_tool_crash LABEL tool-crash
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_window.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_memtrack.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_func.cpp
  LIBS TOOL zytest)
