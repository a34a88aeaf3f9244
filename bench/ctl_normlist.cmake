pkg_check_modules(CTLLIST_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(ctl_normlist_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ctl_normlist.cpp LIBS ZYControls PkgConfig::CTLLIST_PANGO)
