kfx_add_fuzz(fuzz_component_tree SOURCES fuzz_component_tree.cpp LIBS view3d geometry util fw resources)
kfx_add_fuzz(fuzz_model_manager SOURCES fuzz_model_manager.cpp
             LIBS app drawing machining view3d engines geometry util fw resources)
