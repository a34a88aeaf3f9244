zy_fuzz(fuzz_updater_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/updater_list.cpp
  LIBS Patchel1Core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/updater_list)
