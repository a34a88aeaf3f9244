# Push packets, the push channel and dispatch, record, certificate and identity helpers, against
# the push-server peer.
file(GLOB _trade_push_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests/push_*.cpp)
zy_test(trade_push_tests LABEL trade-push SOURCES ${_trade_push_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_push_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
