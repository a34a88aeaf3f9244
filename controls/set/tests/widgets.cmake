# Primitive buttons, drawn scroll bar and scroll canvas.
file(GLOB _ctl_widgets_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/widgets_*.cpp)
zy_test(controls_widgets_tests LABEL controls-widgets SOURCES ${_ctl_widgets_tests} LIBS ZYControls)
target_include_directories(controls_widgets_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
