# Z-level relief roughing of a 2000 x 2000 model in 20 levels against the floor of a plain threshold scan of a
# float grid at every level.
add_executable(bench_relief_rough bench_relief_rough.cpp)
kfx_link_whole(bench_relief_rough io view3d_relief machining engines view3d geometry util fw resources)
target_link_libraries(bench_relief_rough PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_relief_rough PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
