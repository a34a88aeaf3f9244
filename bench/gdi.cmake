zy_bench(gdi_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi_bench.cpp LIBS plat_gdi PkgConfig::PIXMAN)
