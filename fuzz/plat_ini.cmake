zy_fuzz(fuzz_plat_ini RUNS 3000 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/plat_ini.cpp LIBS plat_kernel
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/plat_ini)
