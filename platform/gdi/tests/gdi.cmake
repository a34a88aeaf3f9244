zy_test(plat_gdi_tests LABEL platform-gdi
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/test_raster.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/test_text.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/test_image.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/test_gdiplus.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/test_afxgdi.cpp
  LIBS plat_gdi)
