zy_test(plat_user_complete_tests LABEL platform-complete
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/user_caret.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/user_filedlg.cpp
  LIBS plat_user plat_gdi plat_kernel)
