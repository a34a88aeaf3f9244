# Utility library threads: locks, worker threads, the job queue, the repeat filter and the broadcast manager.
file(GLOB _tools_threads_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/threads_*.cpp)
zy_test(tools_threads_tests LABEL tools-threads SOURCES ${_tools_threads_tests} LIBS ZYTools)
