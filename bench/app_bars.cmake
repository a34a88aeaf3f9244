pkg_check_modules(APPBARS_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(app_bars_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_bars.cpp LIBS KWTRCore PkgConfig::APPBARS_PANGO)
