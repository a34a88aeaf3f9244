# The bank transfer dialogs: card transfer, bank e-account transfer, top-up and withdrawal.
file(GLOB _trade_bank_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/query/tests/bank_*.cpp)
zy_test(trade_bank_tests LABEL bank-transfer SOURCES ${_trade_bank_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_bank_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
