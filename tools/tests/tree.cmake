# Intrusive lists and trees.
file(GLOB _tools_tree_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tree_*.cpp)
zy_test(tools_tree_tests LABEL controls-tree SOURCES ${_tools_tree_tests} LIBS ZYTools)
