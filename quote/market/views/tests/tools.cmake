# Quote test tools: the packet viewer, the test window and its dialogs.
find_package(ZLIB REQUIRED)
file(GLOB _quote_tools_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools_*.cpp)
zy_test(quote_tools_tests LABEL quote-tools SOURCES ${_quote_tools_tests} LIBS ZYQuote zytest ZLIB::ZLIB TIMEOUT 180)
target_include_directories(quote_tools_tests PRIVATE ${CMAKE_SOURCE_DIR}/quote/market/tests
                                                     ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
zy_test_labels(quote_tools_tests LABELS quote-tools repairs TESTS "ZhiShuTest\\.EveryBarDrawsItsPartsInsideItself")
