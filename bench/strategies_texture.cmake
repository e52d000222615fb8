# The vector texture of a 1,000 x 1,000 mm job clipped by 500 contours of the generated sign, against the polygon
# clipper's open-path clipping of the same strokes, and the whole calculation.
add_executable(bench_texture bench_texture.cpp benchSign.cpp)
kfx_link_whole(bench_texture strategies drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_texture PRIVATE benchmark::benchmark Qt6::Core PkgConfig::POLYCLIPPING)
set_target_properties(bench_texture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
