# Quote-list page: grouped text cells, card and multi-level panels, right panel, page.
file(GLOB _quote_page_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/page_*.cpp)
zy_test(quote_page_tests LABEL quote-page SOURCES ${_quote_page_tests} LIBS ZYQuote zytest TIMEOUT 180)
target_include_directories(quote_page_tests PRIVATE ${CMAKE_SOURCE_DIR}/quote/market/tests
                                                    ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
zy_test_labels(quote_page_tests LABELS quote-page repairs TESTS "PageServer\\.RightPanelRowsAndTickColumnsFitThePanel")
