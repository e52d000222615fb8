kfx_add_fuzz(fuzz_tool_database SOURCES fuzz_tool_database.cpp LIBS machining scripting engines geometry util fw resources)
