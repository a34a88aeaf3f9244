zy_test(plat_com_tests LABEL platform-complete
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/com_variant.cpp
  LIBS plat_kernel)
