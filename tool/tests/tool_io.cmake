zy_test(test_tool_io LABEL tool-io
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_string.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_log.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_taskqueue.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_http.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_pipe.cpp
  LIBS TOOL zytest)
