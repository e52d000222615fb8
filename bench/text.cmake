# Text blocks: building and laying out 5,000 characters against FreeType loading the same glyphs.
pkg_check_modules(BENCH_TEXT_FREETYPE2 REQUIRED IMPORTED_TARGET freetype2)
add_executable(bench_text bench_text.cpp)
kfx_link_whole(bench_text drawing machining view3d geometry util fw resources)
target_link_libraries(bench_text PRIVATE benchmark::benchmark Qt6::Core PkgConfig::BENCH_TEXT_FREETYPE2)
set_target_properties(bench_text PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
