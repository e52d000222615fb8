kfx_add_fuzz(fuzz_yfont SOURCES fuzz_yfont.cpp LIBS drawing machining view3d engines geometry util fw resources)
kfx_add_fuzz(fuzz_text_block SOURCES fuzz_text_block.cpp LIBS drawing machining view3d engines geometry util fw resources)
kfx_add_fuzz(fuzz_jhf SOURCES fuzz_jhf.cpp LIBS drawing machining view3d engines geometry util fw resources)
