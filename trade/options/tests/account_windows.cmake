# Account and market windows of the trading menu, against the trading-server peer.
file(GLOB _account_windows_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/options/tests/account_*.cpp)
zy_test(account_windows_tests LABEL account-windows SOURCES ${_account_windows_tests} LIBS ZYTrade_static zytest)
target_include_directories(account_windows_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/data/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests ${CMAKE_CURRENT_SOURCE_DIR}/main/tests)
