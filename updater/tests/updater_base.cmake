zy_test(test_updater_base LABEL updater-base
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_filelist.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_config_log.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_download.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_auth.cpp
  LIBS Patchel1Core zytest TIMEOUT 600)
