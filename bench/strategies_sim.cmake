# The simulation's painting over a 4-million-cell grid: marking the cells a toolpath changed and repainting the
# toolpath colours, against a plain loop that compares the same two float grids and writes one byte per cell.
add_executable(bench_sim_paint bench_sim_paint.cpp)
target_link_libraries(bench_sim_paint PRIVATE strategies drawing resources benchmark::benchmark Qt6::Core)
set_target_properties(bench_sim_paint PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
