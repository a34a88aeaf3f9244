zy_test(plat_user_tests LABEL platform-user
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/user_seq.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/user_queue.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/user_input.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/user_ipc.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/user/tests/user_paint.cpp
  LIBS plat_user plat_gdi plat_kernel)
