# Group box and verification-code control, themed dialog base, tip and link buttons.
file(GLOB _ctl_themed_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/themed_*.cpp)
zy_test(controls_themed_tests LABEL controls-themed SOURCES ${_ctl_themed_tests} LIBS ZYControls)
target_include_directories(controls_themed_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/user/tests
  ${CMAKE_SOURCE_DIR}/controls/foundation/tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
