pkg_check_modules(TRADEACCOUNT_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(trade_account_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_account.cpp LIBS ZYTrade_static PkgConfig::TRADEACCOUNT_PANGO)
