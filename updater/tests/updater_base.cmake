zy_test(test_updater_base LABEL updater-base
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/updater_filelist.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/updater_config_log.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/updater_download.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/updater_auth.cpp
  LIBS Patchel1Core zytest TIMEOUT 600)
