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
# optimising the test bodies costs most of the build and buys nothing), with line tables
# only for debug information (-g1: backtraces and breakpoints by line, at a fraction of the
# full information's cost), and with one precompiled header of GoogleTest and the standard
# library shared by all of them. The build's folders are calls into one generated unit
# (zy_dirs.h), not paths in every unit's flags, so that each test unit compiles the same in
# every clone and the build cache serves them all.
set(ZY_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <atomic> <chrono> <condition_variable> <cstdio> <cstring>
    <functional> <map> <memory> <mutex> <string> <thread> <vector> <zy_dirs.h>)
# zy_build_dirs(name [NO_INCLUDE]): ZY_SOURCE_DIR, ZY_DIST_DIR and ZY_TEST_BIN_DIR (and the
# benchmarks' ZY_BENCH_SOURCE_DIR) name the build's folders through calls into the generated
# unit; the program's units get <zy_dirs.h> by a forced include (NO_INCLUDE: they get it
# otherwise, as zy_test's through the precompiled header). No unit carries a folder path.
function(zy_build_dirs name)
  cmake_parse_arguments(D "NO_INCLUDE" "" "" ${ARGN})
  if(NOT TARGET zy_test_dirs)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/zy_dirs.cpp.in ${CMAKE_BINARY_DIR}/zy_dirs.cpp @ONLY)
    add_library(zy_test_dirs STATIC ${CMAKE_BINARY_DIR}/zy_dirs.cpp)
    target_link_libraries(zy_test_dirs PUBLIC zytest)
  endif()
  target_link_libraries(${name} PRIVATE zy_test_dirs)
  target_compile_definitions(${name} PRIVATE ZY_SOURCE_DIR=::zytest::build_source_dir\(\)
    ZY_DIST_DIR=::zytest::build_dist_dir\(\) ZY_TEST_BIN_DIR=::zytest::build_test_bin_dir\(\)
    ZY_BENCH_SOURCE_DIR=::zytest::build_source_dir\(\))
  if(NOT D_NO_INCLUDE)
    # A precompiled header given to the program later takes the header in (see CMakeLists.txt):
    # a forced include before it would keep the precompiled one from being used.
    target_compile_options(${name} PRIVATE "SHELL:-include zy_dirs.h")
    set_target_properties(${name} PROPERTIES ZY_DIRS_FORCED_INCLUDE ON)
  endif()
endfunction()

function(zy_test_flags name)
  zy_build_dirs(${name} NO_INCLUDE)
  target_compile_options(${name} PRIVATE -O0 -g1 -pthread)
endfunction()

# Test units are compiled in batches (unity builds): one generated unit includes up to
# ZY_TEST_UNITY_BATCH of a program's sources, so the headers they share are parsed and their
# inline code generated once per batch rather than once per unit (a third of the CPU for
# a program of six units). The batch names each source relative to the source root, so it
# compiles the same in every clone and the build cache serves it. Units of one batch share a
# translation unit: two of them that define the same name at file scope (in an anonymous
# namespace, static, or a macro left defined) do not compile together. Such a program takes
# NO_UNITY in its zy_test() call, or is named in ZY_TEST_NO_UNITY (below) — or the names are
# made distinct. -DZY_TEST_UNITY_BATCH=0 compiles every test unit on its own.
set(ZY_TEST_UNITY_BATCH 8 CACHE STRING "Test units per unity batch (0 or 1: none)")
set(ZY_TEST_NO_UNITY "" CACHE STRING "Test programs whose units are compiled one by one")
# Test units compiled on their own, outside the batches (paths under the source root): each
# defines at file scope a name that an earlier unit of its program defines too, or reads a
# header after another unit's using-directive made its names ambiguous.
set(ZY_TEST_UNITY_ALONE
  app/tests/start_trade.cpp
  controls/set/tests/menus_items.cpp
  controls/set/tests/menus_loop.cpp
  controls/set/tests/tabs_layout.cpp
  platform/gdi/tests/gdi_afxgdi.cpp
  platform/gdi/tests/gdi_line_paths.cpp
  platform/gdi/tests/gdi_paths.cpp
  platform/mfc/tests/afxbase_misc.cpp
  platform/mfc/tests/print_docview.cpp
  quote/market/views/tests/frame_cursor.cpp
  quote/market/views/tests/list_quote.cpp
  quote/market/views/tests/page_server.cpp
  quote/market/views/tests/page_show.cpp
  tool/tests/tool_taskqueue.cpp
  trade/protocol/tests/jobs_queue.cpp
  trade/query/tests/bank_transfer.cpp
  trade/query/tests/export_list.cpp
  trade/ui/tests/dlgbase_web.cpp
  trade/ui/tests/layout_splitter.cpp
  trade/ui/tests/login_layout.cpp
  updater/tests/updater_auth.cpp
)

# zy_test_unity(out name sources...): the sources as compiled, batches in place of the .cpp
# files under the source root (others stay as they are)
function(zy_test_unity out name)
  set(_keep)
  set(_batch)
  set(_batches)
  foreach(s ${ARGN})
    get_filename_component(_abs ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_abs})
    if(_abs MATCHES "\\.cpp$" AND NOT _rel MATCHES "^\\.\\./" AND NOT _rel IN_LIST ZY_TEST_UNITY_ALONE)
      list(APPEND _batch ${_rel})
      list(LENGTH _batch _n)
      if(_n EQUAL ZY_TEST_UNITY_BATCH)
        list(JOIN _batch "|" _b)
        list(APPEND _batches ${_b})
        set(_batch)
      endif()
    else()
      list(APPEND _keep ${s})
    endif()
  endforeach()
  if(_batch)
    list(JOIN _batch "|" _b)
    list(APPEND _batches ${_b})
  endif()
  set(_k 0)
  foreach(_b ${_batches})
    string(REPLACE "|" ";" _units "${_b}")
    list(LENGTH _units _n)
    if(_n EQUAL 1)
      list(APPEND _keep ${CMAKE_SOURCE_DIR}/${_units})
      continue()
    endif()
    set(_text "// Generated by the build: one batch of ${name}'s units.\n")
    foreach(u ${_units})
      string(APPEND _text "#include \"${u}\"\n")
    endforeach()
    set(_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_unity/batch_${_k}.cpp)
    file(CONFIGURE OUTPUT ${_file} CONTENT "${_text}" @ONLY)
    set(_opts -iquote ${CMAKE_SOURCE_DIR})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # a test fixture in an anonymous namespace of an included unit is no fault here
      list(APPEND _opts -Wno-subobject-linkage)
    endif()
    set_source_files_properties(${_file} PROPERTIES COMPILE_OPTIONS "${_opts}")
    list(APPEND _keep ${_file})
    math(EXPR _k "${_k} + 1")
  endforeach()
  set(${out} ${_keep} PARENT_SCOPE)
endfunction()

# zy_test(name LABEL label SOURCES ... LIBS ... [NO_UNITY])
# One GoogleTest executable; every TEST becomes a CTest entry with the label (suites named
# *Repairs also with "repairs"), run with TZ=Asia/Shanghai; ZY_SOURCE_DIR, ZY_DIST_DIR and
# ZY_TEST_BIN_DIR name the folders. NO_UNITY: its units are compiled one by one (see above).
function(zy_test name)
  cmake_parse_arguments(T "NO_UNITY" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET zy_test_pch)
    add_executable(zy_test_pch EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/zy_test_pch.cpp)
    set_target_properties(zy_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
    target_link_libraries(zy_test_pch PRIVATE zytest GTest::gtest Threads::Threads)
    zy_test_flags(zy_test_pch)
    target_precompile_headers(zy_test_pch PRIVATE ${ZY_TEST_PCH_HEADERS})
  endif()
  set(_srcs ${T_SOURCES})
  if(NOT T_NO_UNITY AND NOT name IN_LIST ZY_TEST_NO_UNITY AND ZY_TEST_UNITY_BATCH GREATER 1)
    zy_test_unity(_srcs ${name} ${T_SOURCES})
  endif()
  add_executable(${name} ${_srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN}
    BUILD_RPATH "${ZY_DIST}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} zytest GTest::gtest GTest::gtest_main Threads::Threads)
  zy_test_flags(${name})
  target_precompile_headers(${name} REUSE_FROM zy_test_pch)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # DISABLED_ tests are child-process helpers that their parent test starts: not registered.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*.DISABLED_*"
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "TZ=Asia/Shanghai")
  # Suites named *Repairs hold the tests of mended faults: they carry the label "repairs" too
  # (set once the discovery has listed the tests; it passes no list-valued property).
  set(_labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_repairs_labels.cmake)
  file(WRITE ${_labels} "foreach(_t IN LISTS ${name}_TESTS)\n"
                        "  if(_t MATCHES [==[^[A-Za-z0-9_]*Repairs\\.]==])\n"
                        "    set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"${T_LABEL};repairs\")\n"
                        "  endif()\n"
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
  zy_build_dirs(${name})
  # every benchmark once, briefly, from the benchmark folder: a program that fails or hangs shows
  add_test(NAME bench.${name} COMMAND ${name} --benchmark_min_time=0.001 --benchmark_repetitions=1
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  set_tests_properties(bench.${name} PROPERTIES LABELS "bench;repairs" TIMEOUT 60
                       ENVIRONMENT "TZ=Asia/Shanghai;ZY_HEADLESS=1")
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

# zy_test_labels(name LABELS a b ... TESTS regex ...): the zy_test program's tests whose full
# name (Suite.Test) matches one of the expressions carry these labels instead of the program's.
function(zy_test_labels name)
  cmake_parse_arguments(L "" "" "LABELS;TESTS" ${ARGN})
  list(JOIN L_TESTS "|" _re)
  string(MD5 _tag "${L_LABELS}${_re}")
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels_${_tag}.cmake")
  file(WRITE "${_file}"
    "foreach(_t IN LISTS ${name}_TESTS)\n"
    "  if(_t MATCHES [==[^(${_re})$]==])\n"
    "    set_tests_properties(\"\${_t}\" PROPERTIES LABELS [==[${L_LABELS}]==])\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_file}")
endfunction()
