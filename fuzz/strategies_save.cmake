kfx_add_fuzz(fuzz_quick_engrave_read SOURCES fuzz_quick_engrave_read.cpp
             LIBS strategies drawing machining scripting view3d engines geometry util fw resources)
