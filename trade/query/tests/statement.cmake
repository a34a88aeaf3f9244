# The statement window (report view and statement dialog), the statement pickers and the
# take-delivery page, against the trading-server peer under the headless display.
file(GLOB _trade_statement_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/query/tests/statement_*.cpp)
zy_test(trade_statement_tests LABEL statement SOURCES ${_trade_statement_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_statement_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_SOURCE_DIR}/platform/mfc/tests ${CMAKE_SOURCE_DIR}/platform/user/tests
  ${CMAKE_SOURCE_DIR}/outside/tests)
add_dependencies(trade_statement_tests XlsAuto)

# The statement workbook template's generator (bundle/Setting/Report/report.xls); a test runs it
# and compares its output with the shipped file.
add_executable(make_report_template ${CMAKE_SOURCE_DIR}/bundle/tools/make_report_template.cpp)
set_target_properties(make_report_template PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN} BUILD_RPATH "${ZY_DIST}")
target_include_directories(make_report_template PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/query)
target_link_libraries(make_report_template PRIVATE ZYTrade_static)
add_dependencies(make_report_template XlsAuto)
add_dependencies(trade_statement_tests make_report_template)
