# The module's start-up, teardown and exports, the session's busy dialog and prices, and the
# remaining formatting and input helpers (objects linked statically); module_host.cpp drives
# the shared module as the main program does, through dlopen.
file(GLOB _trade_module_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests/module_*.cpp)
list(FILTER _trade_module_tests EXCLUDE REGEX "module_host\\.cpp$")
zy_test(trade_module_tests LABEL trade-module SOURCES ${_trade_module_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_module_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests ${CMAKE_CURRENT_SOURCE_DIR}/data/tests)

zy_test(trade_module_host_tests LABEL trade-module
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests/module_host.cpp LIBS ZYControls zytest Scribex)
target_include_directories(trade_module_host_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/protocol)
target_link_libraries(trade_module_host_tests PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(trade_module_host_tests ZYTrade)
