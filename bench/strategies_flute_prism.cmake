# Fluting of 200 vectors on a panel against their one-pass contour-group toolpath, and prism carving of a line of
# DejaVu Sans against the Voronoi diagrams of its regions.
add_executable(bench_flute_prism bench_flute_prism.cpp)
kfx_link_whole(bench_flute_prism strategies drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_flute_prism PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_flute_prism PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
