# Utility library periphery: crash handler, log clean-up, zip packages, mail sender, object-storage upload.
file(GLOB _tools_periphery_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/periphery_*.cpp)
list(FILTER _tools_periphery_tests EXCLUDE REGEX "periphery_child\\.cpp$")
zy_test(tools_periphery_tests LABEL tools-periphery SOURCES ${_tools_periphery_tests}
        LIBS ZYTools zytest Scribex)
# A folder of its own: the upload library sits beside the program, as in the program folder.
set(_tools_periphery_bin ${ZY_TEST_BIN}/periphery)
set_target_properties(tools_periphery_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_tools_periphery_bin})
target_include_directories(tools_periphery_tests PRIVATE ${CMAKE_SOURCE_DIR}/outside/tests)
add_dependencies(tools_periphery_tests oss_c_sdk)
add_custom_command(TARGET tools_periphery_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:oss_c_sdk> ${_tools_periphery_bin}/)

# Child program: crashes under the crash handler, or records the report program's arguments.
add_executable(tools_periphery_child ${CMAKE_CURRENT_SOURCE_DIR}/tests/periphery_child.cpp)
set_target_properties(tools_periphery_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN} BUILD_RPATH "${ZY_DIST}")
target_link_libraries(tools_periphery_child PRIVATE ZYTools)
add_dependencies(tools_periphery_tests tools_periphery_child)
target_compile_definitions(tools_periphery_tests PRIVATE "ZY_PERIPHERY_CHILD=(std::string(ZY_TEST_BIN_DIR)+\"/tools_periphery_child\")")
