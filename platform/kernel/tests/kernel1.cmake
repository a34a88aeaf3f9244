zy_test(plat_kernel1_tests LABEL platform-kernel
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel1_paths.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel1_threads.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel1_time.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel1_files.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel1_profile.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel1_modules.cpp
  LIBS plat_kernel)
# a library for the module tests, beside the test program
add_library(k1testmod SHARED ${CMAKE_CURRENT_SOURCE_DIR}/kernel/tests/kernel1_testmod.cpp)
set_target_properties(k1testmod PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZY_TEST_BIN}
  CXX_VISIBILITY_PRESET default)
add_dependencies(plat_kernel1_tests k1testmod)
