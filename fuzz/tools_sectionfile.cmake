zy_fuzz(fuzz_tools_sectionfile RUNS 3000 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools_sectionfile.cpp LIBS ZYTools
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tools_sectionfile)
