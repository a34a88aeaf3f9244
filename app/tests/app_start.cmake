# Main program: configuration, crash handler, start-up and shut-down, main dialog and bars.
file(GLOB _app_start_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/start_*.cpp)
zy_test(app_start_tests LABEL app-start SOURCES ${_app_start_tests} LIBS KWTRCore zytest)
target_include_directories(app_start_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests
  ${CMAKE_SOURCE_DIR}/outside/tests)

# The crash handler's child program and the stand-in reporter it starts.
add_executable(app_crash_child ${CMAKE_CURRENT_SOURCE_DIR}/tests/crash_child.cpp)
set_target_properties(app_crash_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN} BUILD_RPATH "${ZY_DIST}")
target_link_libraries(app_crash_child PRIVATE KWTRCore)
add_executable(app_dumpora_standin ${CMAKE_CURRENT_SOURCE_DIR}/tests/dumpora_standin.cpp)
set_target_properties(app_dumpora_standin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN})
target_link_libraries(app_dumpora_standin PRIVATE outside_common)
add_dependencies(app_start_tests app_crash_child app_dumpora_standin)
# The start-up paths run the built program driven by the updater tests' script runner.
add_dependencies(app_start_tests KWTR Patchel1 Patchel2 Dumpora upd_flow_driver kernel2_child dist_bundle)
