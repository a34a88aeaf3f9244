zy_fuzz(fuzz_app_bulletin SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_bulletin.cpp LIBS KWTRCore
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/app_bulletin)
