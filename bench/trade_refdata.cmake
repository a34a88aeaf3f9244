zy_bench(trade_refdata_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_refdata.cpp LIBS ZYTrade_static)
