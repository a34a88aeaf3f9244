zy_test(outside_patchel2_tests LABEL outside
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/outside_patchel2.cpp
  LIBS zytest)
add_dependencies(outside_patchel2_tests Patchel2)
