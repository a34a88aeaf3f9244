# Depth panel, quote card, user tool bar and pay-direction query, alone and inside the trade main
# window of a session against the exchange simulation.
file(GLOB _trade_quotes_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/main/tests/quotes_*.cpp)
zy_test(trade_quotes_tests LABEL trade-quotes SOURCES ${_trade_quotes_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_quotes_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/data/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/main/tests)
# The exchange simulation's quotations and trading states.
add_test(NAME peers.exchange_quotes COMMAND python3 ${CMAKE_SOURCE_DIR}/peers/tests/test_exchange_quotes.py)
set_tests_properties(peers.exchange_quotes PROPERTIES LABELS trade-quotes TIMEOUT 300)
