# Order-flow polling, pre-orders and stop-profit/stop-loss.
file(GLOB _trade_preorder_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/tests/preorder_*.cpp)
zy_test(trade_preorder_tests LABEL trade-preorder SOURCES ${_trade_preorder_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_preorder_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
