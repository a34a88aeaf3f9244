pkg_check_modules(APPPAGES_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(app_pages_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_pages.cpp LIBS KWTRCore PkgConfig::APPPAGES_PANGO)
