# Options window, favourites and column pages, About box and the lock screen's restore.
file(GLOB _trade_options_window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/options/tests/window_*.cpp)
zy_test(trade_options_window_tests LABEL options-window SOURCES ${_trade_options_window_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_options_window_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_SOURCE_DIR}/platform/user/tests ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/options/tests ${CMAKE_CURRENT_SOURCE_DIR}/main/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/data/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests)
