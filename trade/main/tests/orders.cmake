# Orders list, matches list, order with its matches and the modify-order dialog, against the
# trading peer and the push dispatch.
file(GLOB _trade_orders_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/main/tests/orders_*.cpp)
zy_test(trade_orders_tests LABEL trade-orders SOURCES ${_trade_orders_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_orders_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/data/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/main/tests)
# The exchange simulation's scripted order lives.
add_test(NAME peers.exchange_sim COMMAND python3 ${CMAKE_SOURCE_DIR}/peers/tests/test_exchange_sim.py)
set_tests_properties(peers.exchange_sim PROPERTIES LABELS trade-orders TIMEOUT 300)
