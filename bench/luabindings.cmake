# A script building 100,000 spans into 10,000 contours wrapped into contour objects on a layer, against the same
# work in C++.
add_executable(bench_luabindings bench_luabindings.cpp)
kfx_link_whole(bench_luabindings luabindings app scripting drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_luabindings PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_luabindings PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
