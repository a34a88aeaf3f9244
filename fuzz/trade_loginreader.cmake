zy_fuzz(fuzz_trade_loginreader RUNS 5000 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_loginreader.cpp LIBS ZYTrade_static
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/trade_loginreader)
