# A click of the trim tool on a spline of 1,000 spans in a drawing of 2,000 vectors, against a brute-force search
# for the same stops (every segment pair intersected, no boxes).
add_executable(bench_trim bench_trim.cpp)
kfx_link_whole(bench_trim view2d util_ui drawing geometry util fw resources)
target_link_libraries(bench_trim PRIVATE benchmark::benchmark Qt6::Gui)
set_target_properties(bench_trim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
