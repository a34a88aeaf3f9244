# Element tree foundations: elements, focus orders, element timers, guards, registered
# messages. treelib_element.cpp is a separate library standing for another module whose
# elements derive from CPrimitive.
add_library(ctl_tree_module SHARED ${CMAKE_CURRENT_SOURCE_DIR}/tests/treelib_element.cpp)
set_target_properties(ctl_tree_module PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZY_TEST_BIN})
target_link_libraries(ctl_tree_module PRIVATE ZYControls)
file(GLOB _ctl_tree_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tree_*.cpp)
# The element Tab walk is library-internal: its source is built into the test as well.
zy_test(controls_tree_tests LABEL controls-tree
  SOURCES ${_ctl_tree_tests} ${CMAKE_CURRENT_SOURCE_DIR}/FocusMgr.cpp
  LIBS ZYControls ctl_tree_module)
set_target_properties(controls_tree_tests PROPERTIES BUILD_RPATH "${ZY_DIST};${ZY_TEST_BIN}")
