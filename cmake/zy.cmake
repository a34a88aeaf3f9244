include(GoogleTest)

# zy_subdirs(dir ...): add each folder that has a CMakeLists.txt
function(zy_subdirs)
  foreach(d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# Test programs: compiled without optimisation (the code under test is built as shipped;
# optimising the test bodies costs most of the build and buys nothing) and with one
# precompiled header of GoogleTest and the standard library shared by all of them.
set(ZY_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <atomic> <chrono> <condition_variable> <cstdio> <cstring>
    <functional> <map> <memory> <mutex> <string> <thread> <vector>)
function(zy_test_flags name)
  target_compile_options(${name} PRIVATE -O0 -pthread)
  target_compile_definitions(${name} PRIVATE
    ZY_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZY_DIST_DIR="${ZY_DIST}" ZY_TEST_BIN_DIR="${ZY_TEST_BIN}")
endfunction()

# zy_test(name LABEL label SOURCES ... LIBS ...)
# One GoogleTest executable; every TEST becomes a CTest entry with the label (suites named
# *Repairs also with "repairs"),
# run with TZ=Asia/Shanghai; the source and program folders are compile definitions.
function(zy_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET zy_test_pch)
    add_executable(zy_test_pch EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/zy_test_pch.cpp)
    set_target_properties(zy_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
    target_link_libraries(zy_test_pch PRIVATE GTest::gtest Threads::Threads)
    zy_test_flags(zy_test_pch)
    target_precompile_headers(zy_test_pch PRIVATE ${ZY_TEST_PCH_HEADERS})
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN}
    BUILD_RPATH "${ZY_DIST}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} zytest GTest::gtest GTest::gtest_main Threads::Threads)
  zy_test_flags(${name})
  target_precompile_headers(${name} REUSE_FROM zy_test_pch)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # DISABLED_ tests are child-process helpers that their parent test starts: not registered.
  # Suites named *Repairs hold the tests of mended faults: they carry the label "repairs" too.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*.DISABLED_*:*Repairs.*"
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "TZ=Asia/Shanghai")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "*Repairs.*-*.DISABLED_*"
    TEST_LIST ${name}_REPAIRS
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "TZ=Asia/Shanghai")
  # the discovery passes no list-valued property: the second label is set once the tests are known
  set(_labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_repairs_labels.cmake)
  file(WRITE ${_labels} "foreach(_t IN LISTS ${name}_REPAIRS)\n"
                        "  set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"${T_LABEL};repairs\")\n"
                        "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_labels})
endfunction()

# zy_bench(name SOURCES ... LIBS ...): a Google Benchmark program in build/bench
function(zy_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH "${ZY_DIST}")
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()

# zy_fuzz(name SOURCES ... LIBS ... [CORPUS dir] [RUNS n]): a fuzz target defining LLVMFuzzerTestOneInput.
# With clang: a libFuzzer program. Otherwise: linked with fuzz/driver.cpp and run as a
# bounded test (label "fuzz") over the seed corpus and random mutations of it.
function(zy_fuzz name)
  cmake_parse_arguments(F "" "CORPUS;RUNS" "SOURCES;LIBS" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/driver.cpp)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
    BUILD_RPATH "${ZY_DIST}")
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(_corpus "")
    if(F_CORPUS)
      set(_corpus ${F_CORPUS})
    endif()
    if(NOT F_RUNS)
      set(F_RUNS 10000)
    endif()
    add_test(NAME fuzz.${name} COMMAND ${name} --runs=${F_RUNS} ${_corpus})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300 ENVIRONMENT "TZ=Asia/Shanghai")
  endif()
endfunction()

# zy_sources(var dir): the .cpp and .c files of one folder (not its tests)
function(zy_sources var dir)
  file(GLOB _s CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${var} ${_s} PARENT_SCOPE)
endfunction()

# zy_include_tests(): include every *.cmake in this folder's tests/ (one per test group)
macro(zy_include_tests)
  file(GLOB _zy_tc CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cmake)
  foreach(_f ${_zy_tc})
    include(${_f})
  endforeach()
endmacro()
include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake)
