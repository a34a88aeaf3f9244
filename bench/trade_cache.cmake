zy_bench(trade_cache_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_cache.cpp LIBS ZYTrade_static)
target_include_directories(trade_cache_bench PRIVATE ${CMAKE_SOURCE_DIR}/trade/data/tests)
