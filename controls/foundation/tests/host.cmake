# Element hosts and message routing, basic elements, windows, tips, hooks, page history.
file(GLOB _ctl_host_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/host_*.cpp)
zy_test(controls_host_tests LABEL controls-host SOURCES ${_ctl_host_tests} LIBS ZYControls)
