zy_bench(kline_input_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kline_input.cpp LIBS ZYQuote)
if(TARGET kline_input_bench)
  target_compile_definitions(kline_input_bench PRIVATE ZY_DIST_DIR="${ZY_DIST}")
endif()
