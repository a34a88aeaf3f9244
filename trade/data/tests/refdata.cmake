# Reference data: parameter cache and download, instruments, varieties, warehouses and cities,
# code tables and system parameters, favourites, fees and order costs.
file(GLOB _trade_refdata_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/tests/refdata_*.cpp)
zy_test(trade_refdata_tests LABEL trade-refdata SOURCES ${_trade_refdata_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_refdata_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests)
