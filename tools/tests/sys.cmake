# Utility library files, registry, OS version, process and window helpers, system information.
file(GLOB _tools_sys_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/sys_*.cpp)
list(FILTER _tools_sys_tests EXCLUDE REGEX "sys_child\\.cpp$")
zy_test(tools_sys_tests LABEL tools-sys SOURCES ${_tools_sys_tests} LIBS ZYTools)

# Child program of the single-instance, program-start and identifier tests.
add_executable(tools_sys_child ${CMAKE_CURRENT_SOURCE_DIR}/tests/sys_child.cpp)
set_target_properties(tools_sys_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZY_TEST_BIN} BUILD_RPATH "${ZY_DIST}")
target_link_libraries(tools_sys_child PRIVATE ZYTools)
add_dependencies(tools_sys_tests tools_sys_child)
target_compile_definitions(tools_sys_tests PRIVATE "ZY_SYS_CHILD=(std::string(ZY_TEST_BIN_DIR)+\"/tools_sys_child\")")
