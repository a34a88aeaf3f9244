zy_fuzz(fuzz_quote_market SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_market.cpp LIBS ZYQuote
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/quote_market)
