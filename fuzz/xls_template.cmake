zy_fuzz(fuzz_xls_template SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xls_template.cpp LIBS xlsbook
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/xls_template)
