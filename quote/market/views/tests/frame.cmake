# Chart framework: value formatter, panes, axes, grid, primitives, cursor and data box.
file(GLOB _quote_frame_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/frame_*.cpp)
zy_test(quote_frame_tests LABEL quote-frame SOURCES ${_quote_frame_tests} LIBS ZYQuote zytest)
target_include_directories(quote_frame_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
