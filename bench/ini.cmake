zy_bench(ini_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ini_bench.cpp LIBS plat_kernel)
