# Utility library drawing: bitmap loading and filters, memory DCs, drawing functions.
file(GLOB _tools_draw_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw_*.cpp)
zy_test(tools_draw_tests LABEL tools-draw SOURCES ${_tools_draw_tests} LIBS ZYTools)
# Resources of the test program: a 2 x 2 PNG with straight alpha, and bytes that are no image.
zy_resources(tools_draw_tests
  TYPE "PNG" NAME "#101" FILE ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw_resource.png
  TYPE "PNG" NAME "#102" FILE ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw_util.h
  TYPE "#10" NAME "#103" FILE ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw_resource.png)
