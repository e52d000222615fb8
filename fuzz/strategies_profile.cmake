kfx_add_fuzz(fuzz_profile_read SOURCES fuzz_profile_read.cpp
             LIBS strategies drawing machining view3d engines geometry util fw resources)
