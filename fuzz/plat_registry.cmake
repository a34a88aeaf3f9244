zy_fuzz(fuzz_plat_registry RUNS 3000 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/plat_registry.cpp LIBS plat_kernel
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/plat_registry)
zy_fuzz(fuzz_plat_cmdline SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/plat_cmdline.cpp LIBS plat_kernel
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/plat_cmdline)
