zy_bench(quote_data_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_data.cpp LIBS ZYQuote)
