# Utility library HTTP client, configuration records, INI and section files, proxy settings, time values.
file(GLOB _tools_http_cfg_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/http_cfg_*.cpp)
zy_test(tools_http_cfg_tests LABEL tools-http-cfg SOURCES ${_tools_http_cfg_tests} LIBS ZYTools zytest)
