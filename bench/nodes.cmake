# One drag step of the node-editing tool on a contour of 20,000 spans with 50 selected handles, against the
# floor of polygonising and drawing that contour once at the same tolerance.
add_executable(bench_nodes bench_nodes.cpp)
kfx_link_whole(bench_nodes view2d util_ui drawing geometry util fw resources)
target_link_libraries(bench_nodes PRIVATE benchmark::benchmark Qt6::Gui)
set_target_properties(bench_nodes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
