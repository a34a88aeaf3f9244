# Dialog base, row layout and child-control groups, confirmation and tips dialogs, popup,
# busy and web dialogs.
file(GLOB _trade_dlgbase_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/dlgbase_*.cpp)
zy_test(trade_dlgbase_tests LABEL trade-dlgbase SOURCES ${_trade_dlgbase_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_dlgbase_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/user/tests
  ${CMAKE_SOURCE_DIR}/controls/foundation/tests ${CMAKE_SOURCE_DIR}/controls/set/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests)
