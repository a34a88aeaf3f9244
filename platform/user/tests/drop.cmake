zy_test(plat_drop_tests LABEL platform-controls
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/drop_files.cpp
  LIBS plat_user plat_gdi plat_kernel)
