# Composition of top-level windows: only what changed is recomposed and presented.
zy_test(plat_user_compose_tests LABEL platform-gdi-speed
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/user_compose.cpp
  LIBS plat_user plat_gdi plat_kernel zytest)
