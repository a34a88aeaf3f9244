zy_fuzz(fuzz_quote_comm SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_comm.cpp LIBS ZYQuote
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/quote_comm)
