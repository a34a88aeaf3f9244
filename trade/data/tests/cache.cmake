# Order and match store, quotation cache, account cache, delayed queries, sequence numbers.
file(GLOB _trade_cache_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/tests/cache_*.cpp)
zy_test(trade_cache_tests LABEL trade-cache SOURCES ${_trade_cache_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_cache_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
