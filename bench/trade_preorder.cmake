zy_bench(trade_preorder_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_preorder.cpp LIBS ZYTrade_static)
