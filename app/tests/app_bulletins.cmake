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

# The main job as a new user runs it, online and offline: it binds the shipped fixed ports.
find_package(Python3 COMPONENTS Interpreter)
foreach(_mode online offline)
  set(_arg "")
  if(_mode STREQUAL "offline")
    set(_arg "--offline")
  endif()
  add_test(NAME e2e.run_main_job.${_mode}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/tests/run_main_job.py ${CMAKE_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR} ${_arg})
  set_tests_properties(e2e.run_main_job.${_mode} PROPERTIES LABELS "app-bulletins;e2e" TIMEOUT 600
                       RESOURCE_LOCK shipped_ports ENVIRONMENT "TZ=Asia/Shanghai")
endforeach()
add_test(NAME app.shipped_ports COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/tests/shipped_ports_check.py
         ${CMAKE_SOURCE_DIR})
set_tests_properties(app.shipped_ports PROPERTIES LABELS app-bulletins TIMEOUT 60)

# End to end in-process: the driver runs the application object from a copy of the program folder.
add_executable(app_e2e_driver ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e_driver.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e_xinput.cpp)
set_target_properties(app_e2e_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN} BUILD_RPATH "${ZY_DIST}")
find_package(PkgConfig REQUIRED)
pkg_check_modules(E2E_XTEST REQUIRED IMPORTED_TARGET x11 xtst)
target_link_libraries(app_e2e_driver PRIVATE KWTRCore PkgConfig::E2E_XTEST)
zy_test(app_e2e_tests LABEL app-bulletins TIMEOUT 300 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e_scenario.cpp
        LIBS zytest)
zy_test_labels(app_e2e_tests LABELS app-bulletins e2e TESTS "EndToEnd\\..*")
add_dependencies(app_e2e_tests app_e2e_driver dist_bundle KWTR Patchel2)
