kfx_add_fuzz(fuzz_html_dialog_values SOURCES fuzz_html_dialog_values.cpp
             LIBS luabindings app scripting drawing machining view3d engines geometry util fw resources)
