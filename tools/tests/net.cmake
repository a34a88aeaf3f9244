# Utility library networking: socket, proxy tunnels, framed connection base, long connection.
file(GLOB _tools_net_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/net_*.cpp)
zy_test(tools_net_tests LABEL tools-net SOURCES ${_tools_net_tests} LIBS ZYTools zytest TIMEOUT 300)
