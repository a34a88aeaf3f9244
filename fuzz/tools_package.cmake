zy_fuzz(fuzz_tools_package SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools_package.cpp LIBS ZYTools
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tools_package)
