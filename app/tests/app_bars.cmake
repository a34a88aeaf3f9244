# Main program: the title bar, the status bar and the trade window's chart hosts.
file(GLOB _app_bars_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/bars_*.cpp)
zy_test(app_bars_tests LABEL app-bars SOURCES ${_app_bars_tests} LIBS KWTRCore zytest)
target_include_directories(app_bars_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_SOURCE_DIR}/outside/tests)
