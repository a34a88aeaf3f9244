# Main program: bulletin protocol, manager and dialogs, log sending.
file(GLOB _app_bulletin_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/bulletin_*.cpp)
zy_test(app_bulletin_tests LABEL app-bulletins SOURCES ${_app_bulletin_tests} LIBS KWTRCore zytest)
target_include_directories(app_bulletin_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_SOURCE_DIR}/outside/tests)
add_dependencies(app_bulletin_tests dist_bundle)
# A folder of its own: the upload library sits beside the program, as in the program folder.
set(_app_bulletin_bin ${ZY_TEST_BIN}/bulletins)
set_target_properties(app_bulletin_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_app_bulletin_bin})
add_dependencies(app_bulletin_tests oss_c_sdk)
add_custom_command(TARGET app_bulletin_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:oss_c_sdk> ${_app_bulletin_bin}/)
