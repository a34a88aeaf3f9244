zy_bench(trade_refdata_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_refdata.cpp LIBS ZYTrade_static)
if(TARGET trade_refdata_bench)
  target_compile_definitions(trade_refdata_bench PRIVATE ZY_BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
