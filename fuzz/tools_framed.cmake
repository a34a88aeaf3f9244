zy_fuzz(fuzz_tools_framed SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools_framed.cpp LIBS ZYTools
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tools_framed)
