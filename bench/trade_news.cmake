pkg_check_modules(TRADENEWS_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(trade_news_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_news.cpp LIBS ZYTrade_static PkgConfig::TRADENEWS_PANGO)
