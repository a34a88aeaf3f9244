zy_bench(trade_base_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_base.cpp LIBS ZYTrade_static)
