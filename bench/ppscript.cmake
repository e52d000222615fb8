# 100,000 feed moves posted through a definition whose FEED_MOVE has a script line reading two numeric
# variables, against the same definition without the line.
add_executable(bench_ppscript bench_ppscript.cpp)
kfx_link_whole(bench_ppscript luabindings app scripting drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_ppscript PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_ppscript PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
