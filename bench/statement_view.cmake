pkg_check_modules(STATEMENTVIEW_CAIRO REQUIRED IMPORTED_TARGET cairo)
zy_bench(statement_view_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/statement_view.cpp LIBS ZYTrade_static PkgConfig::STATEMENTVIEW_CAIRO)
