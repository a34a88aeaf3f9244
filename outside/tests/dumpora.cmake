zy_test(outside_dumpora_tests LABEL outside
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/outside_dumpora.cpp
  LIBS zytest)
add_dependencies(outside_dumpora_tests Dumpora oss_c_sdk)
