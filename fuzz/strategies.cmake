kfx_add_fuzz(fuzz_default_tools SOURCES fuzz_default_tools.cpp LIBS strategies machining scripting engines geometry util fw resources)
kfx_add_fuzz(fuzz_ytexture SOURCES fuzz_ytexture.cpp LIBS strategies machining scripting engines geometry util fw resources)
