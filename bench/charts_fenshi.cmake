pkg_check_modules(FENSHI_PANGO REQUIRED IMPORTED_TARGET pangocairo)
zy_bench(charts_fenshi_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/charts_fenshi.cpp LIBS ZYQuote PkgConfig::FENSHI_PANGO)
