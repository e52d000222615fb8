# Start-up: kfxtool with no arguments against a program that links Qt Core alone and does nothing, each started and
# waited for in turn.
add_executable(bench_qtcore_nothing bench_qtcore_nothing.cpp)
target_link_libraries(bench_qtcore_nothing PRIVATE Qt6::Core)
set_target_properties(bench_qtcore_nothing PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})

add_executable(bench_startup bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE benchmark::benchmark)
add_dependencies(bench_startup kfxtool bench_qtcore_nothing)
target_compile_definitions(bench_startup PRIVATE KFX_KFXTOOL="$<TARGET_FILE:kfxtool>"
                           KFX_QTCORE_NOTHING="$<TARGET_FILE:bench_qtcore_nothing>")
set_target_properties(bench_startup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
