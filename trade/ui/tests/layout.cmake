# Tab strip with marked tabs (and later the tab, scroll-panel and list dialog bases, the layout
# file and the dialog registry).
file(GLOB _trade_layout_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/layout_*.cpp)
zy_test(trade_layout_tests LABEL trade-layout SOURCES ${_trade_layout_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_layout_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
