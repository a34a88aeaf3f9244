zy_bench(quote_comm_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_comm.cpp LIBS ZYQuote)
