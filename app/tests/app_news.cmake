# Main program: the news page and the personal-centre window and popup, with the news peer.
file(GLOB _app_news_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/news_*.cpp)
zy_test(app_news_tests LABEL trade-news TIMEOUT 600 SOURCES ${_app_news_tests} LIBS KWTRCore zytest)
target_include_directories(app_news_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_SOURCE_DIR}/outside/tests)

# The built program against the peers, driven from inside by the preloaded news driver.
add_library(app_news_driver SHARED ${CMAKE_CURRENT_SOURCE_DIR}/tests/online_driver.cpp)
set_target_properties(app_news_driver PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZY_TEST_BIN} BUILD_RPATH "${ZY_DIST}")
target_link_libraries(app_news_driver PRIVATE ZYTrade)
# (it casts to classes whose type information the module keeps to itself: no vptr check)
target_compile_options(app_news_driver PRIVATE -fno-sanitize=vptr)
add_dependencies(app_news_tests KWTR Patchel1 Patchel2 Dumpora app_news_driver dist_bundle)
