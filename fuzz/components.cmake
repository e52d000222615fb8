kfx_add_fuzz(fuzz_component_tree SOURCES fuzz_component_tree.cpp LIBS view3d geometry util fw resources)
