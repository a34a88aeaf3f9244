pkg_check_modules(APPSTART_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(app_start_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_start.cpp LIBS KWTRCore PkgConfig::APPSTART_PANGO)
