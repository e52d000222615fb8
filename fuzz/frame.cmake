# The main frame's saved pane layout.
kfx_add_fuzz(fuzz_pane_layout SOURCES fuzz_pane_layout.cpp LIBS widgets util)
target_link_libraries(fuzz_pane_layout PRIVATE Qt6::Widgets)
