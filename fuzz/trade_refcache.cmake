zy_fuzz(fuzz_trade_refcache RUNS 5000 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trade_refcache.cpp LIBS ZYTrade_static
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/trade_refcache)
