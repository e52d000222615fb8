# PostScript import of an EPS of 100,000 paths against the bare pstoedit run it rides on.
add_executable(bench_postscript bench_postscript.cpp)
kfx_link_whole(bench_postscript io psconvert drawing geometry util fw resources)
target_link_libraries(bench_postscript PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_postscript PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
