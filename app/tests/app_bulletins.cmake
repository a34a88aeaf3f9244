# Main program: bulletin protocol, manager and dialogs, log sending.
file(GLOB _app_bulletin_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/bulletin_*.cpp)
zy_test(app_bulletin_tests LABEL app-bulletins SOURCES ${_app_bulletin_tests} LIBS KWTRCore zytest)
target_include_directories(app_bulletin_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_SOURCE_DIR}/outside/tests)
add_dependencies(app_bulletin_tests dist_bundle)
