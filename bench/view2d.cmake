# A full 2D view redraw of 5,000 contours of 200 spans into a 1920 x 1080 frame against a plain QPainter loop
# over the same polylines, and a small pan.
add_executable(bench_view2d bench_view2d.cpp)
kfx_link_whole(bench_view2d view2d util_ui drawing geometry util fw resources)
target_link_libraries(bench_view2d PRIVATE benchmark::benchmark Qt6::Gui)
set_target_properties(bench_view2d PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
