# Spreadsheet automation and the list export, against the spreadsheet stand-in (read back with
# openpyxl); the paged query dialogs.
file(GLOB _trade_export_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/query/tests/export_*.cpp)
zy_test(trade_export_tests LABEL query-export SOURCES ${_trade_export_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_export_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_SOURCE_DIR}/outside/tests)
add_dependencies(trade_export_tests XlsAuto)
