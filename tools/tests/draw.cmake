# Utility library drawing: bitmap loading and filters, memory DCs, drawing functions.
file(GLOB _tools_draw_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw_*.cpp)
zy_test(tools_draw_tests LABEL tools-draw SOURCES ${_tools_draw_tests} LIBS ZYTools)
