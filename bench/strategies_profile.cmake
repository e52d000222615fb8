# The profile calculator's outside profile of the 2,000-contour sign (6 mm end mill, 4 passes, 2 tabs a contour,
# arc lead-ins) against polygonising the same contours, and one offset of them by the tool radius.
add_executable(bench_profile_sign bench_profile_sign.cpp benchSign.cpp)
kfx_link_whole(bench_profile_sign strategies app drawing machining view3d engines geometry util fw resources)
target_link_libraries(bench_profile_sign PRIVATE benchmark::benchmark Qt6::Core)
set_target_properties(bench_profile_sign PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
