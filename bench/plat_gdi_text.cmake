zy_bench(plat_gdi_text_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/plat_gdi_text.cpp LIBS plat_gdi)
