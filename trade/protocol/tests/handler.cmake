# Request handler, work thread, order texts and formatting helpers, against the peer.
file(GLOB _trade_handler_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests/handler_*.cpp)
zy_test(trade_handler_tests LABEL trade-handler SOURCES ${_trade_handler_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_handler_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
