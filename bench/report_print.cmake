pkg_check_modules(REPORTPRINT_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(report_print_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/report_print.cpp LIBS ZYTrade_static PkgConfig::REPORTPRINT_PANGO)
target_include_directories(report_print_bench PRIVATE ${CMAKE_SOURCE_DIR}/trade/query/tests)
