zy_bench(quote_page_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_page.cpp LIBS ZYQuote)
