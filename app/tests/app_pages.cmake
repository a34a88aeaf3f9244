# Main program: panes, pages and chart windows, menus and the quote-server connection.
file(GLOB _app_pages_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/pages_*.cpp)
zy_test(app_pages_tests LABEL app-pages SOURCES ${_app_pages_tests} LIBS KWTRCore zytest)
target_include_directories(app_pages_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_SOURCE_DIR}/outside/tests)
