# The trade list control chain, its column files and the developer dialogs.
file(GLOB _trade_lists_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/lists_*.cpp)
zy_test(trade_lists_tests LABEL trade-lists SOURCES ${_trade_lists_tests} LIBS ZYTrade_static zytest)
target_include_directories(trade_lists_tests PRIVATE ${CMAKE_SOURCE_DIR}/controls/foundation/tests)
# The module's application object lives in the shared module only.
zy_test(trade_app_tests LABEL trade-lists SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/app_module.cpp LIBS ZYTrade zytest)
