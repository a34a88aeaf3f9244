zy_fuzz(fuzz_charts_fenshi SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/charts_fenshi.cpp LIBS ZYQuote
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/charts_fenshi)
