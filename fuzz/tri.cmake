kfx_add_fuzz(fuzz_tri_models SOURCES fuzz_tri_models.cpp LIBS view3d geometry util fw resources)
