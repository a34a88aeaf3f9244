# Quote data: configuration records, the market store and its cache files, trading-minute
# arithmetic and quote values.
file(GLOB _quote_data_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/data_*.cpp)
zy_test(quote_data_tests LABEL quote-data SOURCES ${_quote_data_tests} LIBS ZYQuote zytest TIMEOUT 180)
