# Trade input controls: buttons, numeric and filter edits, data combos and the instrument
# picker, trade selectors, tips combo box.
file(GLOB _trade_inputs_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/inputs_*.cpp)
zy_test(trade_inputs_tests LABEL trade-inputs SOURCES ${_trade_inputs_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_inputs_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/data/tests)
