zy_test(plat_afxfile_tests LABEL platform-complete
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/afxbase_file.cpp
  LIBS plat_afxbase)
