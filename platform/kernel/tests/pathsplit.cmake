# The GBK-aware splitter behind path normalisation.
zy_test(plat_pathsplit_tests LABEL platform-kernel
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel_pathsplit.cpp
  LIBS plat_kernel)
target_include_directories(plat_pathsplit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/kernel)
