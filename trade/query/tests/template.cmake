# The template-driven query dialogs, the bulletin and forced-close order queries and the notice
# detail dialog, against the trading-server peer; the shipped query definitions.
file(GLOB _trade_template_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/query/tests/template_*.cpp)
zy_test(trade_template_tests LABEL query-template SOURCES ${_trade_template_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_template_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
