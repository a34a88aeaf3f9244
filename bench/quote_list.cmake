pkg_check_modules(QLIST_PANGO REQUIRED IMPORTED_TARGET pangocairo)
zy_bench(quote_list_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_list.cpp LIBS ZYQuote PkgConfig::QLIST_PANGO)
