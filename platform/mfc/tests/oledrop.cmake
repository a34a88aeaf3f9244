zy_test(plat_oledrop_tests LABEL platform-complete
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/mfc_oledrop.cpp
  LIBS plat_mfc plat_user plat_gdi plat_afxbase plat_kernel)
