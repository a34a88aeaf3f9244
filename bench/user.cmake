zy_bench(user_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user_bench.cpp LIBS plat_user plat_gdi plat_kernel zytest)
