# The composite model of a component tree (2000 x 2000 cells over 20 instances, some tilted and faded) against the
# floor of the same bilinear lookups over the placed grids, in one thread and in all.
add_executable(bench_components bench_components.cpp)
kfx_link_whole(bench_components view3d geometry util fw resources)
target_link_libraries(bench_components PRIVATE benchmark::benchmark Qt6::Core OpenMP::OpenMP_CXX)
set_target_properties(bench_components PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
