# Option pages and the per-instrument stop editor.
file(GLOB _trade_options_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/options/tests/options_*.cpp)
zy_test(trade_options_tests LABEL options-pages SOURCES ${_trade_options_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_options_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_SOURCE_DIR}/platform/user/tests ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/options/tests)
