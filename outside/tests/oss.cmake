zy_test(outside_oss_tests LABEL outside
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/outside_oss.cpp
  LIBS oss_c_sdk zytest OpenSSL::Crypto ${CMAKE_DL_LIBS})
