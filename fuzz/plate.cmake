kfx_add_fuzz(fuzz_plate_data SOURCES fuzz_plate_data.cpp LIBS forms io dwgkit psconvert drawing machining view3d engines geometry util fw resources)
