# Plain window, drawn frame and tips windows (the element-host label).
file(GLOB _ctl_frame_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/frame_*.cpp)
zy_test(controls_frame_tests LABEL controls-host SOURCES ${_ctl_frame_tests} LIBS ZYControls)
target_include_directories(controls_frame_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
