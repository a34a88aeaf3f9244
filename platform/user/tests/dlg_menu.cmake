zy_test(plat_menu_tests LABEL platform-dialogs
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/dlg_menu.cpp
  LIBS plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
zy_test(plat_menu_mfc_tests LABEL platform-dialogs
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/dlg_menu_mfc.cpp
  LIBS plat_mfc plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
