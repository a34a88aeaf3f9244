# The fast paths of the block transfers and one-pixel lines against the general paths.
zy_test(plat_gdi_speed_tests LABEL platform-gdi-speed
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_blit_paths.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gdi/tests/gdi_line_paths.cpp
  LIBS plat_gdi)
