zy_fuzz(fuzz_trade_layoutfile RUNS 5000 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_layoutfile.cpp LIBS ZYTrade_static
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/trade_layoutfile)
