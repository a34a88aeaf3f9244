zy_test(plat_gdi_tests LABEL platform-gdi
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_raster.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_text.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_image.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_gdiplus.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_afxgdi.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_paths.cpp
  LIBS plat_gdi)
