# The weld command on 2,000 overlapping circles against the polygon clipper's chain of unions of the same
# flattened polygons alone, and the span restoration of the welded outlines alone.
add_executable(bench_docbool bench_docbool.cpp)
kfx_link_whole(bench_docbool app forms_ui view2d util_ui drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_docbool PRIVATE benchmark::benchmark Qt6::Widgets)
set_target_properties(bench_docbool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
