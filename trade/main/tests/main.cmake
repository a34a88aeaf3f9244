# Trade main window, order entry and order checks, against the trading and push peers.
file(GLOB _trade_main_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/main/tests/main_*.cpp)
zy_test(trade_main_tests LABEL trade-main SOURCES ${_trade_main_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_main_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/data/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests)
