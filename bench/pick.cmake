# The 3D view's position read-out on a mouse move over a 2,000 x 2,000 relief, against the relief's own ray march
# of that pixel.
add_executable(bench_pick bench_pick.cpp)
kfx_link_whole(bench_pick view3d geometry util fw resources)
target_link_libraries(bench_pick PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_pick PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
