# News list control, news pages and the personal centre, against the news-service and trading peers.
file(GLOB _trade_news_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/main/tests/news_*.cpp)
zy_test(trade_news_tests LABEL trade-news SOURCES ${_trade_news_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_news_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/main/tests ${CMAKE_CURRENT_SOURCE_DIR}/protocol/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/data/tests ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests)
