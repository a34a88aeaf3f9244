# Owner-drawn tree and check list, month picker, system-message button, risk gauge and pie chart.
file(GLOB _trade_widgets_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/widgets_*.cpp)
zy_test(trade_widgets_tests LABEL trade-widgets SOURCES ${_trade_widgets_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_widgets_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/user/tests
  ${CMAKE_SOURCE_DIR}/controls/foundation/tests ${CMAKE_SOURCE_DIR}/controls/set/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests)
