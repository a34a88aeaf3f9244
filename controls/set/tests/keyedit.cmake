# The keyboard edit's limit and flags, checked by the drawn-lists label.
file(GLOB _ctl_keyedit_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/keyedit_*.cpp)
zy_test(controls_keyedit_tests LABEL controls-lists SOURCES ${_ctl_keyedit_tests} LIBS ZYControls)
target_include_directories(controls_keyedit_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/tests)
