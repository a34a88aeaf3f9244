zy_test(plat_kernel_core_tests LABEL platform-kernel
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel_kobject.cpp ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel_textconv.cpp
  LIBS plat_kernel)
