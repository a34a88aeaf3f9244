zy_bench(kline_tech_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kline_tech.cpp LIBS ZYQuote)
if(TARGET kline_tech_bench)
  target_compile_definitions(kline_tech_bench PRIVATE ZY_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
