zy_test(plat_cstr_tests LABEL platform-kernel
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/cstr_codepage.cpp ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/cstr_crt.cpp
  LIBS plat_kernel)
