# Quote lists: field calculators, quote cells and list, tick list.
file(GLOB _quote_list_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/list_*.cpp)
zy_test(quote_list_tests LABEL quote-list SOURCES ${_quote_list_tests} LIBS ZYQuote zytest TIMEOUT 180)
target_include_directories(quote_list_tests PRIVATE ${CMAKE_SOURCE_DIR}/quote/market/tests
                                                    ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
# the name cells' glyph check lays their texts out with pango itself
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUOTE_LIST_PANGO REQUIRED IMPORTED_TARGET pangocairo)
target_link_libraries(quote_list_tests PRIVATE PkgConfig::QUOTE_LIST_PANGO)
