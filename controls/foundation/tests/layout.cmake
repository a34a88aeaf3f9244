# Child-window movers, the splitter grid and window splitters.
file(GLOB _ctl_layout_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/layout_*.cpp)
zy_test(controls_layout_tests LABEL controls-layout SOURCES ${_ctl_layout_tests} LIBS ZYControls)
target_include_directories(controls_layout_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/user/tests)
