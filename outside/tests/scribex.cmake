zy_test(outside_scribex_tests LABEL outside
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_scribex.cpp
  LIBS Scribex)
