# The editable list control (with the foundation's layout tests' label).
file(GLOB _ctl_set_layout_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/layout_*.cpp)
zy_test(controls_set_layout_tests LABEL controls-layout SOURCES ${_ctl_set_layout_tests} LIBS ZYControls)
target_include_directories(controls_set_layout_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/user/tests)
