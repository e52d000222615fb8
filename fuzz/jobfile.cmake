kfx_add_fuzz(fuzz_jobfile SOURCES fuzz_jobfile.cpp
             LIBS app drawing machining view3d engines geometry util fw resources)
kfx_add_fuzz(fuzz_sibling_files SOURCES fuzz_sibling_files.cpp
             LIBS app drawing machining view3d engines geometry util fw resources)
