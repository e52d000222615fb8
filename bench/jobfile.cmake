# Saving and opening a job of 20,000 vectors and 50 toolpaths (a million moves), against writing and reading the
# same stream bytes with plain stdio.
add_executable(bench_jobfile bench_jobfile.cpp)
kfx_link_whole(bench_jobfile app drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_jobfile PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_jobfile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
