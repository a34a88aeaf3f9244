zy_test(outside_scribex_tests LABEL outside
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/outside_scribex.cpp
  LIBS Scribex)
