zy_test(plat_com_tests LABEL platform-complete
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel_com.cpp ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel_wininet.cpp
  LIBS plat_kernel)
