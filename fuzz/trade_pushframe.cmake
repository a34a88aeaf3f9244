zy_fuzz(fuzz_trade_pushframe RUNS 3000 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_pushframe.cpp LIBS ZYTrade_static
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/trade_pushframe)
