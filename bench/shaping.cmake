# The sphere offset of a 1000 x 1000 height model with a kernel of half size 20 against the floor of a plain loop
# over a float grid with the same kernel, in one thread and in all.
add_executable(bench_shaping bench_shaping.cpp)
kfx_link_whole(bench_shaping view3d geometry util fw resources)
target_link_libraries(bench_shaping PRIVATE benchmark::benchmark Qt6::Core OpenMP::OpenMP_CXX)
set_target_properties(bench_shaping PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
