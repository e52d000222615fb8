# The job's duplicate selection on 20,000 vectors (2,000 of them copies) against the duplicate removal of the
# gathered group alone, the join form's analysis of 5,000 open pieces against the rejoiner alone, and the array
# copy form's 20 x 20 block of 200 objects against cloning and moving them in memory.
add_executable(bench_doccmd bench_doccmd.cpp)
kfx_link_whole(bench_doccmd app forms_ui view2d util_ui drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_doccmd PRIVATE benchmark::benchmark Qt6::Widgets)
set_target_properties(bench_doccmd PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
