# Drawn scroll bars, dialog bases, skinned and limited-input edits, combo boxes.
file(GLOB _ctl_dlgbase_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/dlgbase_*.cpp)
zy_test(controls_dlgbase_tests LABEL controls-dlgbase SOURCES ${_ctl_dlgbase_tests} LIBS ZYControls)
target_include_directories(controls_dlgbase_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/user/tests
  ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
