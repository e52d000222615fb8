kfx_add_fuzz(fuzz_view2d_archive SOURCES fuzz_view2d_archive.cpp LIBS view2d drawing geometry util fw resources)
