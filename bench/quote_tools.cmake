zy_bench(quote_tools_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_tools.cpp LIBS ZYQuote)
