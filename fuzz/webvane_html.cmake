zy_fuzz(fuzz_webvane_html SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/webvane_html.cpp LIBS Webvane platform
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/webvane_html)
target_include_directories(fuzz_webvane_html PRIVATE ${CMAKE_SOURCE_DIR}/outside/webvane)
