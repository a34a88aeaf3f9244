zy_test(test_tool_base LABEL updater-base
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_encryption.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_file_md5.cpp
  LIBS TOOL zytest)
