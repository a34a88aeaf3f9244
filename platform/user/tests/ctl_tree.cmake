zy_test(plat_ctl_tree_tests LABEL platform-controls
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/ctl_tree.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/ctl_tree_datetime.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/ctl_tree_tab.cpp
  LIBS plat_user plat_gdi plat_afxbase plat_kernel)
zy_test(plat_ctl_tree_mfc_tests LABEL platform-controls
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/ctl_tree_mfc.cpp
  LIBS plat_mfc plat_user plat_gdi plat_afxbase plat_kernel)
