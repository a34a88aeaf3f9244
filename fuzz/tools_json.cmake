zy_fuzz(fuzz_tools_json SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools_json.cpp LIBS ZYTools
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tools_json)
