zy_fuzz(fuzz_kline_view SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kline_view.cpp LIBS ZYQuote
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/kline_view)
zy_build_dirs(fuzz_kline_view)
