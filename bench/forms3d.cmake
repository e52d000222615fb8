# The 3D finishing raster over a 1000 x 1000 height model with a 6 mm ball nose against a plain drop-cutter loop
# over the same grid and sample points, and the Z-level roughing of the same model at 10 levels.
add_executable(bench_3d bench_3d.cpp)
kfx_link_whole(bench_3d io view3d_relief machining engines view3d geometry util fw resources)
target_link_libraries(bench_3d PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_3d PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
