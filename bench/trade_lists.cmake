pkg_check_modules(TRADELIST_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(trade_lists_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_lists.cpp LIBS ZYTrade_static PkgConfig::TRADELIST_PANGO)
