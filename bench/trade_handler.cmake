zy_bench(trade_handler_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_handler.cpp LIBS ZYTrade_static)
