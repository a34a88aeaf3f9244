zy_test(plat_mfc_wnd_tests LABEL platform-user
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/mfc_wnd.cpp
  LIBS plat_mfc plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
