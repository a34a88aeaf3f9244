zy_bench(tools_draw_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools_draw.cpp LIBS ZYTools PkgConfig::PIXMAN)
