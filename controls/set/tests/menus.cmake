# Owner-drawn menus: items, the popup menu.
file(GLOB _ctl_menus_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/menus_*.cpp)
zy_test(controls_menus_tests LABEL controls-menus SOURCES ${_ctl_menus_tests} LIBS ZYControls)
target_include_directories(controls_menus_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
zy_test_labels(controls_menus_tests LABELS controls-menus repairs TESTS "Loop\\.PostedTimersAndSentServedKeysNot" "Bar\\.EscLeavesNoCloseMessageBehind")
