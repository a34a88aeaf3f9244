# Drawn lists: canvas, normal list, list view.
file(GLOB _ctl_lists_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/lists_*.cpp)
zy_test(controls_lists_tests LABEL controls-lists SOURCES ${_ctl_lists_tests} LIBS ZYControls)
target_include_directories(controls_lists_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
zy_test_labels(controls_lists_tests LABELS controls-lists repairs TESTS "ViewFixture\\.HundredRowsPageByTheWholeRowsShown" "CanvasTest\\.RowPageCountsWholeRows")
