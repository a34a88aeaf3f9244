zy_bench(quote_page_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_page.cpp LIBS ZYQuote)
if(TARGET quote_page_bench)
  target_compile_definitions(quote_page_bench PRIVATE ZY_DIST_DIR="${ZY_DIST}")
endif()
