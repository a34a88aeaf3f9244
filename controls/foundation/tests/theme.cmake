# UI settings, name groups, theme records, layout engine and the GDI resource manager.
file(GLOB _ctl_theme_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/theme_*.cpp)
zy_test(controls_theme_tests LABEL controls-theme SOURCES ${_ctl_theme_tests} LIBS ZYControls)
