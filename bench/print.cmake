pkg_check_modules(BENCH_PANGO IMPORTED_TARGET pangocairo)
zy_bench(print_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/print_bench.cpp LIBS plat_gdi PkgConfig::BENCH_PANGO)
