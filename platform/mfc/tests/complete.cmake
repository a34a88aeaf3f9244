zy_test(plat_mfc_complete_tests LABEL platform-complete
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/print_pdf.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/print_docview.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/mfc_filedlg.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/mfc_calls.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/mfc_control.cpp
  LIBS plat_mfc plat_user plat_gdi plat_afxbase plat_kernel)
