# Trading transport, login transaction, reply readers, settings and session, against the peer.
file(GLOB _trade_transport_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests/transport_*.cpp)
zy_test(trade_transport_tests LABEL trade-transport SOURCES ${_trade_transport_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_transport_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
