# Result table and nested list, bank list and routes, tips list, shared records.
file(GLOB _trade_data_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/tests/data_*.cpp)
zy_test(trade_data_tests LABEL trade-base SOURCES ${_trade_data_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_data_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
target_link_libraries(trade_data_tests PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(trade_data_tests ZYTrade)
