zy_test(plat_afxfile_tests LABEL platform-complete
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/afxfile_files.cpp
  LIBS plat_afxbase)
