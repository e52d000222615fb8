# Drawing import of 100,000 entities against dxflib's bare parse, and export of 100,000 contours against stdio.
pkg_check_modules(BENCH_IO_DXFLIB REQUIRED IMPORTED_TARGET dxflib)
add_executable(bench_io bench_io.cpp)
kfx_link_whole(bench_io io dwgkit drawing machining view3d geometry util fw resources)
target_link_libraries(bench_io PRIVATE benchmark::benchmark Qt6::Core PkgConfig::BENCH_IO_DXFLIB)
set_target_properties(bench_io PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
