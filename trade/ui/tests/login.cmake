# Login dialog and short-cut keys.
file(GLOB _trade_login_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/login_*.cpp)
zy_test(trade_login_tests LABEL trade-login SOURCES ${_trade_login_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_login_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
