kfx_add_fuzz(fuzz_kerfix_read SOURCES fuzz_kerfix_read.cpp
             LIBS strategies drawing machining scripting view3d engines geometry util fw resources)
