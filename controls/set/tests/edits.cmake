# Window and button edits, password edit and on-screen keyboard, skinned buttons, date-time control.
file(GLOB _ctl_edits_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/edits_*.cpp)
zy_test(controls_edits_tests LABEL controls-edits SOURCES ${_ctl_edits_tests} LIBS ZYControls)
target_include_directories(controls_edits_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/user/tests
  ${CMAKE_SOURCE_DIR}/controls/foundation/tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
zy_test_labels(controls_edits_tests LABELS controls-edits repairs TESTS "OskKeyboard\\.CloseButtonShowsWhole" "OskKeyboard\\.LayoutOfTheFiftyOneKeys")
