zy_test(plat_sysdll_tests LABEL platform-complete
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/user_sysdll.cpp ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/user_remaining.cpp
  LIBS plat_user plat_gdi plat_kernel)
