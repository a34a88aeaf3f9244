# Main program: the news page and the personal-centre window and popup, with the news peer.
file(GLOB _app_news_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/news_*.cpp)
zy_test(app_news_tests LABEL trade-news SOURCES ${_app_news_tests} LIBS KWTRCore zytest)
target_include_directories(app_news_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_SOURCE_DIR}/outside/tests)
