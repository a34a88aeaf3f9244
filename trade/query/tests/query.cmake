# Query dialog base, list base and field-format dictionary, and the shared date, cell and record
# helpers they read.
file(GLOB _trade_query_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/query/tests/query_*.cpp)
zy_test(trade_query_tests LABEL query-base SOURCES ${_trade_query_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_query_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
