zy_test(plat_x11_tests LABEL platform-x11
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/display/tests/x11_display.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/display/tests/x11_input.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/display/tests/x11_wm.cpp
  LIBS plat_mfc plat_comctl_linked plat_afxbase plat_user plat_gdi plat_kernel PkgConfig::X11LIBS zytest)
# the same drawing through plain XPutImage, as over a connection without shared memory
add_test(NAME X11Display.DrawnWindowsWithoutSharedMemory
  COMMAND plat_x11_tests --gtest_filter=X11Display.DrawnWindowsAppearOnTheXScreen)
set_tests_properties(X11Display.DrawnWindowsWithoutSharedMemory PROPERTIES LABELS platform-x11 TIMEOUT 120
  ENVIRONMENT "TZ=Asia/Shanghai;ZY_HEADLESS=1;ZY_X11_NO_SHM=1")
# typed text without an input method, and with one named that is not running
add_test(NAME X11Input.TypingWithoutAnInputMethod
  COMMAND plat_x11_tests --gtest_filter=X11Display.XTestClickAndTypingArriveAsMessages:X11Input.*)
set_tests_properties(X11Input.TypingWithoutAnInputMethod PROPERTIES LABELS platform-x11 TIMEOUT 120
  ENVIRONMENT "TZ=Asia/Shanghai;ZY_X11_NO_XIM=1")
add_test(NAME X11Input.TypingWithAMissingInputMethodServer
  COMMAND plat_x11_tests --gtest_filter=X11Display.XTestClickAndTypingArriveAsMessages:X11Input.*)
set_tests_properties(X11Input.TypingWithAMissingInputMethodServer PROPERTIES LABELS platform-x11 TIMEOUT 120
  ENVIRONMENT "TZ=Asia/Shanghai;XMODIFIERS=@im=zy-no-such-server")
