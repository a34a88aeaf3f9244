pkg_check_modules(CTLHOST_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(controls_host_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/controls_host.cpp LIBS ZYControls PkgConfig::CTLHOST_PANGO)
