# Application objects: a library with its own CWinApp loaded by a program with one.
add_library(mfcapplib SHARED ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/mfc_app_lib.cpp)
set_target_properties(mfcapplib PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZY_TEST_BIN})
target_link_libraries(mfcapplib PRIVATE plat_mfc plat_user plat_gdi plat_afxbase plat_kernel)
zy_test(plat_mfc_app_tests LABEL platform-user
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mfc/tests/mfc_app.cpp
  LIBS mfcapplib plat_mfc plat_user plat_gdi plat_afxbase plat_kernel)
set_target_properties(plat_mfc_app_tests PROPERTIES BUILD_RPATH "${ZY_DIST};${ZY_TEST_BIN}")
