# Main program: the title bar, the status bar and the trade window's chart hosts.
file(GLOB _app_bars_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/bars_*.cpp)
zy_test(app_bars_tests LABEL app-bars SOURCES ${_app_bars_tests} LIBS KWTRCore zytest)
target_include_directories(app_bars_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_SOURCE_DIR}/outside/tests)
# The quote peer's demo market, which the bars and the chart hosts show.
add_test(NAME peers.quote_demo COMMAND python3 ${CMAKE_SOURCE_DIR}/peers/tests/test_quote_demo.py)
set_tests_properties(peers.quote_demo PROPERTIES LABELS app-bars TIMEOUT 60)
# The exchange simulation on the same demo market.
add_test(NAME peers.exchange_demo COMMAND python3 ${CMAKE_SOURCE_DIR}/peers/tests/test_exchange_demo.py)
set_tests_properties(peers.exchange_demo PROPERTIES LABELS app-bars TIMEOUT 300)
