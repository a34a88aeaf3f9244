# Webvane: the client's view and the web-browser control over local pages and the HTTP peer.
file(GLOB _webvane_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/webvane_*.cpp)
zy_test(outside_webvane_tests LABEL app-pages SOURCES ${_webvane_tests}
  LIBS Webvane ZYControls ZYTools platform zytest)
target_include_directories(outside_webvane_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/webvane
  ${CMAKE_CURRENT_SOURCE_DIR}/tests)
