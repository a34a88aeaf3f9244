pkg_check_modules(WEBVIEW_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo)
zy_bench(app_webview_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_webview.cpp
  LIBS Webvane ZYControls ZYTools platform PkgConfig::WEBVIEW_PANGO)
target_include_directories(app_webview_bench PRIVATE ${CMAKE_SOURCE_DIR}/outside/webvane)
