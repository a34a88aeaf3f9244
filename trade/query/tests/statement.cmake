# The statement window (report view and statement dialog), the statement pickers and the
# take-delivery page, against the trading-server peer under the headless display.
file(GLOB _trade_statement_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/query/tests/statement_*.cpp)
zy_test(trade_statement_tests LABEL statement SOURCES ${_trade_statement_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_statement_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_SOURCE_DIR}/platform/mfc/tests ${CMAKE_SOURCE_DIR}/platform/user/tests
  ${CMAKE_SOURCE_DIR}/outside/tests)
add_dependencies(trade_statement_tests XlsAuto)
