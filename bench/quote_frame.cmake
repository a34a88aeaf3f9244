pkg_check_modules(QFRAME_CAIRO REQUIRED IMPORTED_TARGET cairo)
zy_bench(quote_frame_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quote_frame.cpp LIBS ZYQuote PkgConfig::QFRAME_CAIRO)
