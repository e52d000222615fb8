# Plate production: a run of 1,000 records on a 50-object template, against 1,000 archive round trips of the template.
add_executable(bench_plate bench_plate.cpp)
kfx_link_whole(bench_plate app forms_ui forms drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_plate PRIVATE benchmark::benchmark Qt6::Widgets)
set_target_properties(bench_plate PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
