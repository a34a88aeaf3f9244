zy_bench(trade_push_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_push.cpp LIBS ZYTrade_static)
