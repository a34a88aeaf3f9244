# List column configuration: the records and the manager (the tab-strip and menu label).
file(GLOB _ctl_listcfg_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/listcfg_*.cpp)
zy_test(controls_listcfg_tests LABEL controls-tabs-menus SOURCES ${_ctl_listcfg_tests} LIBS ZYControls)
target_include_directories(controls_listcfg_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
