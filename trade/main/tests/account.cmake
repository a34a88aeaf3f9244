# Positions, storage and funds lists, account summary, risk notice and tips list, against the
# trading peer and the exchange simulation.
file(GLOB _trade_account_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/main/tests/account_*.cpp)
zy_test(trade_account_tests LABEL trade-account SOURCES ${_trade_account_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_account_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/data/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/main/tests)
# The exchange simulation's account follows its fills; risk notices.
add_test(NAME peers.exchange_sim_account COMMAND python3 ${CMAKE_SOURCE_DIR}/peers/tests/test_exchange_sim_account.py)
set_tests_properties(peers.exchange_sim_account PROPERTIES LABELS trade-account TIMEOUT 300)
