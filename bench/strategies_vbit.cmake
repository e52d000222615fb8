# V-bit carving of the glyph sign (three lines of DejaVu Serif at a cap height of 37.6 mm, 60-degree 12.7 mm
# V-bit), plain and with a flat bottom cleared by a 6 mm end mill, against the Voronoi diagrams of the same character
# groups alone.
add_executable(bench_vbit_sign bench_vbit_sign.cpp)
kfx_link_whole(bench_vbit_sign strategies app drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_vbit_sign PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_vbit_sign PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
