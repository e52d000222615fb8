kfx_add_fuzz(fuzz_trace SOURCES fuzz_trace.cpp LIBS io drawing geometry util fw resources)
target_link_libraries(fuzz_trace PRIVATE Qt6::Gui)
