zy_bench(quote_tools_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_tools.cpp LIBS ZYQuote)
if(TARGET quote_tools_bench)
  target_compile_definitions(quote_tools_bench PRIVATE ZY_DIST_DIR="${ZY_DIST}")
endif()
