zy_test(test_tool_base LABEL updater-base
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_encryption.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_file_md5.cpp
  LIBS TOOL zytest)
