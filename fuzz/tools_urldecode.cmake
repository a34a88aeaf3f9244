zy_fuzz(fuzz_tools_urldecode SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools_urldecode.cpp LIBS ZYTools
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tools_urldecode)
