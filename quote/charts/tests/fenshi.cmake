# Time-share chart: series container, axis marks, panes, view data, layout and input, the page.
file(GLOB _charts_fenshi_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/fenshi_*.cpp)
zy_test(charts_fenshi_tests LABEL charts-fenshi SOURCES ${_charts_fenshi_tests} LIBS ZYQuote zytest TIMEOUT 180)
target_include_directories(charts_fenshi_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
                           ${CMAKE_SOURCE_DIR}/quote/market/views/tests ${CMAKE_SOURCE_DIR}/quote/market/tests)
zy_test_labels(charts_fenshi_tests LABELS charts-fenshi repairs TESTS "FenShiPage\\.DroppedHistoryReplyLetsTheDayBeAskedAgain" "FenShiPage\\.ServersMarketDrawsOneUnbrokenLine")
