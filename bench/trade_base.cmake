zy_bench(trade_base_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_base.cpp LIBS ZYTrade_static)
if(TARGET trade_base_bench)
  target_compile_definitions(trade_base_bench PRIVATE ZY_BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
