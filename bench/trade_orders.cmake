pkg_check_modules(TRADEORDERS_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(trade_orders_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_orders.cpp LIBS ZYTrade_static PkgConfig::TRADEORDERS_PANGO)
