# Pre-order list, setting and modify dialogs, against the trading peer and the work thread.
file(GLOB _trade_preorders_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/main/tests/preorders_*.cpp)
zy_test(trade_preorders_tests LABEL trade-preorders SOURCES ${_trade_preorders_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_preorders_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/data/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/main/tests)
