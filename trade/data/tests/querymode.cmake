# Query definitions of the template queries (QueryFrame.ini).
file(GLOB _trade_querymode_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/tests/querymode_*.cpp)
zy_test(trade_querymode_tests LABEL trade-layout SOURCES ${_trade_querymode_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_querymode_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
