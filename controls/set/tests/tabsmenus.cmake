# Menu data and menu building, tab strips (the tab-strip and menu label).
file(GLOB _ctl_tabsmenus_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/menudata_*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/tests/tabs_*.cpp)
zy_test(controls_tabsmenus_tests LABEL controls-tabs-menus SOURCES ${_ctl_tabsmenus_tests} LIBS ZYControls)
target_include_directories(controls_tabsmenus_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
zy_test_labels(controls_tabsmenus_tests LABELS controls-tabs-menus repairs TESTS "MenuBuild\\.SecondInitReleasesTheFirstSet")
