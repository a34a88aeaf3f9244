zy_test(plat_user_ipc2_tests LABEL platform-user
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/ipc2_remote.cpp
  LIBS plat_user plat_gdi plat_kernel)
