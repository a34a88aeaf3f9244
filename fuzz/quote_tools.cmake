zy_fuzz(fuzz_quote_tools SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_tools.cpp LIBS ZYQuote
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/quote_tools)
