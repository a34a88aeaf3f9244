# K-line view: indicator definitions, formulas (with an independent reference in Python),
# indicator panes and the view.
file(GLOB _quote_kline_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/kline_*.cpp)
zy_test(quote_kline_tests LABEL charts-kline SOURCES ${_quote_kline_tests} LIBS ZYQuote zytest TIMEOUT 180)
target_include_directories(quote_kline_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
                           ${CMAKE_SOURCE_DIR}/quote/market/views/tests ${CMAKE_SOURCE_DIR}/quote/market/tests)
zy_test_labels(quote_kline_tests LABELS charts-kline repairs TESTS "KLineView\\.ExtremeValuesKeepEveryRowInsideItsPane")
