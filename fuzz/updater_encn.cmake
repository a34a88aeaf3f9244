zy_fuzz(fuzz_updater_encn SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/updater_encn.cpp
  LIBS Patchel1Core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/updater_encn)
