zy_test(outside_scribex_platform_tests LABEL outside
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/outside_scribex_platform.cpp
  LIBS Scribex plat_kernel)
