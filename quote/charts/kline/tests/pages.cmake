# The K-line view's input and the chart pages.
file(GLOB _quote_chart_pages_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/pages_*.cpp)
zy_test(quote_chart_pages_tests LABEL charts-pages SOURCES ${_quote_chart_pages_tests} LIBS ZYQuote zytest TIMEOUT 180)
target_include_directories(quote_chart_pages_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
                           ${CMAKE_SOURCE_DIR}/quote/market/views/tests ${CMAKE_SOURCE_DIR}/quote/market/tests)
zy_test_labels(quote_chart_pages_tests LABELS charts-pages repairs TESTS "KLinePagePeer\\.DroppedBlockIsAskedAgainWithoutAGap")
