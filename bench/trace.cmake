# Bitmap tracing: the program's boundary tracer and per-boundary curve stages against one potrace run of the
# whole bitmap. The tracing sources are compiled in, so that the benchmark needs none of the import library's
# other parts.
add_executable(bench_trace bench_trace.cpp benchTraceGenerator.cpp ${PROJECT_SOURCE_DIR}/io/imgIndexedImage.cpp
               ${PROJECT_SOURCE_DIR}/io/imgBoundary.cpp ${PROJECT_SOURCE_DIR}/io/ImgBoundaryTracer.cpp
               ${PROJECT_SOURCE_DIR}/io/imgTraceCurve.cpp)
kfx_link_whole(bench_trace geometry util fw resources)
target_link_libraries(bench_trace PRIVATE benchmark::benchmark ${KFX_POTRACE_LIBRARY} Qt6::Core Qt6::Gui)
set_target_properties(bench_trace PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
