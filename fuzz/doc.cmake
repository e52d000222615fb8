kfx_add_fuzz(fuzz_doc_script SOURCES fuzz_doc_script.cpp
             LIBS app_script app drawing machining view3d engines geometry util fw resources)
kfx_add_fuzz(fuzz_clipboard_block SOURCES fuzz_clipboard_block.cpp
             LIBS app drawing machining view3d engines geometry util fw resources)
kfx_add_fuzz(fuzz_image_resolution SOURCES fuzz_image_resolution.cpp
             LIBS app drawing machining view3d engines geometry util fw resources)
