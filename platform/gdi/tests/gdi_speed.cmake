# The row-loop fast paths of the block transfers against the general per-pixel paths.
zy_test(plat_gdi_speed_tests LABEL platform-gdi-speed
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_blit_paths.cpp
  LIBS plat_gdi)
