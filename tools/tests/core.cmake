# Utility library core: buffers and error records, encodings, text helpers, JSON, MD5, strings.
file(GLOB _tools_core_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/core_*.cpp)
zy_test(tools_core_tests LABEL tools-core SOURCES ${_tools_core_tests} LIBS ZYTools)
