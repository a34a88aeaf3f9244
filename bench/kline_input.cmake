zy_bench(kline_input_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kline_input.cpp LIBS ZYQuote)
