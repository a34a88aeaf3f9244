# Order, reference-data, delivery, account-query and bank transactions, and the push packets.
file(GLOB _trade_codecs_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests/codecs_*.cpp)
zy_test(trade_codecs_tests LABEL trade-codecs SOURCES ${_trade_codecs_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_codecs_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
