# The common controls, through their messages and their MFC wrappers.
set(_cc ${CMAKE_CURRENT_SOURCE_DIR}/comctl/tests)
zy_test(plat_listview_tests LABEL platform-controls
  SOURCES ${_cc}/comctl_listview.cpp
  LIBS plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
zy_test(plat_listview_mfc_tests LABEL platform-controls
  SOURCES ${_cc}/comctl_listview_mfc.cpp
  LIBS plat_mfc plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
zy_test(plat_ctl_tree_tests LABEL platform-controls
  SOURCES ${_cc}/comctl_tree.cpp ${_cc}/comctl_tree_datetime.cpp ${_cc}/comctl_tree_tab.cpp
  LIBS plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
zy_test(plat_ctl_tree_mfc_tests LABEL platform-controls
  SOURCES ${_cc}/comctl_tree_mfc.cpp
  LIBS plat_mfc plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
foreach(_t plat_listview_tests plat_listview_mfc_tests plat_ctl_tree_tests plat_ctl_tree_mfc_tests)
  target_include_directories(${_t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/user/tests)
endforeach()
zy_test(plat_richedit_tests LABEL platform-complete
  SOURCES ${_cc}/comctl_richedit.cpp
  LIBS plat_mfc plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
