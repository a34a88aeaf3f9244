zy_test(outside_countor_tests LABEL outside
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/outside_countor.cpp
  LIBS Countor Scribex zytest)
