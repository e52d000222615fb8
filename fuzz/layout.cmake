# The window-layout records of the settings.
kfx_add_fuzz(fuzz_window_layout SOURCES fuzz_window_layout.cpp LIBS app view3d util fw resources)
