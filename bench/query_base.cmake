pkg_check_modules(QUERYBASE_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(query_base_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/query_base.cpp LIBS ZYTrade_static PkgConfig::QUERYBASE_PANGO)
