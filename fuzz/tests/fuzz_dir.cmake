zy_test(fuzz_dir_tests LABEL fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz_dir.cpp)
