# Language texts and text keys.
file(GLOB _trade_ui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/ui_*.cpp)
zy_test(trade_ui_tests LABEL trade-base SOURCES ${_trade_ui_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
