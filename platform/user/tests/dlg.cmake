zy_test(plat_dialog_tests LABEL platform-dialogs
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/dlg_basic.cpp
  LIBS plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
zy_resources(plat_dialog_tests TYPE "PNG" NAME "BLOB" FILE ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/data/dlg_blob.bin)
zy_test(plat_dialog_mfc_tests LABEL platform-dialogs
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/dlg_mfc.cpp
  LIBS plat_mfc plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
