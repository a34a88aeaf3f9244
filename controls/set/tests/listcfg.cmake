# List column configuration records (the tab-strip and menu label).
file(GLOB _ctl_listcfg_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/listcfg_*.cpp)
zy_test(controls_listcfg_tests LABEL controls-tabs-menus SOURCES ${_ctl_listcfg_tests} LIBS ZYControls)
