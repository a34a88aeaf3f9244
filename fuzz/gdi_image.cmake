zy_fuzz(fuzz_gdi_image SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi_image.cpp LIBS plat_gdi
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gdi_image)
