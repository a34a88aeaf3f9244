zy_bench(tools_net_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools_net.cpp LIBS ZYTools)
