zy_test(outside_xlsauto_tests LABEL platform-complete
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/outside_xlsauto.cpp
  LIBS plat_afxbase)
add_dependencies(outside_xlsauto_tests XlsAuto)
zy_test(outside_xlsbook_tests LABEL platform-complete
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/outside_xlsbook.cpp
  LIBS xlsbook)
