zy_bench(ctl_listview_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ctl_listview.cpp LIBS plat_comctl_linked plat_user plat_gdi plat_afxbase plat_kernel)
