kfx_add_fuzz(fuzz_yfont SOURCES fuzz_yfont.cpp LIBS drawing machining view3d engines geometry util fw resources)
