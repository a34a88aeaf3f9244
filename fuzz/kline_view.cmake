zy_fuzz(fuzz_kline_view SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kline_view.cpp LIBS ZYQuote
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/kline_view)
target_compile_definitions(fuzz_kline_view PRIVATE ZY_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
