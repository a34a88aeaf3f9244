# The updater's flow: the Patchel1 program run in installation folders of the tests' own,
# against the update peer, driven from inside by a preloaded script runner.
add_library(upd_flow_driver SHARED ${CMAKE_CURRENT_SOURCE_DIR}/tests/flow_driver.cpp)
set_target_properties(upd_flow_driver PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZY_TEST_BIN} BUILD_RPATH "${ZY_DIST}")
target_link_libraries(upd_flow_driver PRIVATE platform)
add_executable(upd_flow_client ${CMAKE_CURRENT_SOURCE_DIR}/tests/flow_client.cpp)
set_target_properties(upd_flow_client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN} BUILD_RPATH "${ZY_DIST}")
target_link_libraries(upd_flow_client PRIVATE platform)

zy_test(test_updater_flow LABEL updater-flow
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/updater_util.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/updater_flow.cpp
  LIBS Patchel1Core zytest TIMEOUT 900)
add_dependencies(test_updater_flow Patchel1 Patchel2 upd_flow_driver upd_flow_client dist_bundle)
