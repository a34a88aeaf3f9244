# State images: strips, magenta-marked slices, nine-grid images and DrawAutoImg.
file(GLOB _ctl_draw_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/draw_*.cpp)
zy_test(controls_draw_tests LABEL tools-draw SOURCES ${_ctl_draw_tests} LIBS ZYControls)
target_include_directories(controls_draw_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/tests)
