kfx_add_fuzz(fuzz_pocket_drill_read SOURCES fuzz_pocket_drill_read.cpp
             LIBS strategies drawing machining scripting view3d engines geometry util fw resources)
