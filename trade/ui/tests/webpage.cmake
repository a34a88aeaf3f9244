# The web dialog showing its page through the browser stand-in (outside/webvane).
zy_test(trade_webpage_tests LABEL app-pages SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/webpage_dialog.cpp
  LIBS ZYTrade_static Webvane zytest)
target_include_directories(trade_webpage_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/user/tests
  ${CMAKE_SOURCE_DIR}/controls/foundation/tests ${CMAKE_SOURCE_DIR}/controls/set/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests
  ${CMAKE_SOURCE_DIR}/outside/webvane)
