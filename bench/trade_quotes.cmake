pkg_check_modules(TRADEQUOTES_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(trade_quotes_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_quotes.cpp LIBS ZYTrade_static PkgConfig::TRADEQUOTES_PANGO)
