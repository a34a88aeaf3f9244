# Memory streams and the depth CImage reports for loaded images.
zy_test(plat_gdi_stream_tests LABEL platform-gdi
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_stream.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_image_depth.cpp
  LIBS plat_gdi)
