# Quote connection: packets, request building, splitting, realtime records, push routes,
# the module entry, and the scenarios against the quote test server.
file(GLOB _quote_comm_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/comm_*.cpp)
zy_test(quote_comm_tests LABEL quote-comm SOURCES ${_quote_comm_tests} LIBS ZYQuote zytest TIMEOUT 180)
zy_test_labels(quote_comm_tests LABELS quote-comm repairs TESTS "QuoteModule\\.RoutingChecksCountsAndStoresRealtimeRecords")
