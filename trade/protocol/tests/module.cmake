# The module's start-up, teardown and exports, the session's busy dialog and prices, and the
# remaining formatting and input helpers (objects linked statically).
file(GLOB _trade_module_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests/module_*.cpp)
zy_test(trade_module_tests LABEL trade-module SOURCES ${_trade_module_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_module_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests ${CMAKE_CURRENT_SOURCE_DIR}/data/tests)
