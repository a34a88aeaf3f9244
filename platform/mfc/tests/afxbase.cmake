zy_test(plat_afxbase_tests LABEL platform-kernel
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/afxbase_string.cpp ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/afxbase_misc.cpp
  LIBS plat_afxbase)
