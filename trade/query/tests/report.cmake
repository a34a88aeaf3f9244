# Print tables, statement sections, report manager, take-delivery form, print preview.
file(GLOB _trade_report_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/query/tests/report_*.cpp)
zy_test(trade_report_tests LABEL report-print SOURCES ${_trade_report_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_report_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_SOURCE_DIR}/platform/mfc/tests ${CMAKE_SOURCE_DIR}/platform/user/tests)
