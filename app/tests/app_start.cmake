# Main program: configuration, crash handler, start-up and shut-down, main dialog and bars.
file(GLOB _app_start_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/start_*.cpp)
zy_test(app_start_tests LABEL app-start SOURCES ${_app_start_tests} LIBS KWTRCore zytest)
target_include_directories(app_start_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
