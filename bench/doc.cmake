# The job document deleting 10,000 of 20,000 selected contours, against removing them by a search of the layer.
add_executable(bench_doc bench_doc.cpp)
kfx_link_whole(bench_doc app drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_doc PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_doc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
