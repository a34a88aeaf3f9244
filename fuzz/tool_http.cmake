zy_fuzz(fuzz_tool_http SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tool_http.cpp LIBS TOOL
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tool_http RUNS 3000)
