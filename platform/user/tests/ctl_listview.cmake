zy_test(plat_listview_tests LABEL platform-controls
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/ctl_listview.cpp
  LIBS plat_user plat_gdi plat_afxbase plat_kernel)
zy_test(plat_listview_mfc_tests LABEL platform-controls
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/ctl_listview_mfc.cpp
  LIBS plat_mfc plat_user plat_gdi plat_afxbase plat_kernel)
