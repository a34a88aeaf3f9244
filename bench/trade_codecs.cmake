zy_bench(trade_codecs_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_codecs.cpp LIBS ZYTrade_static)
