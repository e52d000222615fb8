kfx_add_fuzz(fuzz_dxf SOURCES fuzz_dxf.cpp LIBS io dwgkit drawing geometry util fw resources)
kfx_add_fuzz(fuzz_dwg_json SOURCES fuzz_dwg_json.cpp LIBS io dwgkit drawing geometry util fw resources)
kfx_add_fuzz(fuzz_postscript SOURCES fuzz_postscript.cpp LIBS io psconvert geometry util fw resources)
kfx_add_fuzz(fuzz_y3d SOURCES fuzz_y3d.cpp LIBS io drawing machining view3d engines geometry util fw resources)
