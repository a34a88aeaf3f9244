zy_bench(tool_io_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tool_io.cpp LIBS TOOL)
