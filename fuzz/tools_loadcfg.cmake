zy_fuzz(fuzz_tools_loadcfg RUNS 3000 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools_loadcfg.cpp LIBS ZYTools
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tools_loadcfg)
