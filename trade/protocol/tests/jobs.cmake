# Jobs, offline simulation and the broadcast test dialog.
file(GLOB _trade_jobs_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests/jobs_*.cpp)
zy_test(trade_jobs_tests LABEL trade-jobs SOURCES ${_trade_jobs_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_jobs_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
