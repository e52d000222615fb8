# The nesting engine on the ESICUP instances against libnest2d (its translation unit as C++17, as its headers
# need; libnest2d-dev and libnlopt-cxx-dev).
pkg_check_modules(BENCH_NLOPT REQUIRED IMPORTED_TARGET nlopt)
find_package(Threads REQUIRED)
add_library(bench_nest_peer STATIC benchNestPeer.cpp)
set_target_properties(bench_nest_peer PROPERTIES CXX_STANDARD 17)
target_include_directories(bench_nest_peer PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(bench_nest_peer PRIVATE LIBNEST2D_THREADING_std LIBNEST2D_GEOMETRIES_clipper
                                                   LIBNEST2D_OPTIMIZER_nlopt)
target_compile_options(bench_nest_peer PRIVATE -w)
target_link_libraries(bench_nest_peer PUBLIC nesting PkgConfig::POLYCLIPPING PkgConfig::BENCH_NLOPT Threads::Threads)
add_executable(bench_nest bench_nest.cpp)
kfx_link_whole(bench_nest nesting)
target_link_libraries(bench_nest PRIVATE bench_nest_peer benchmark::benchmark Qt6::Core)
target_compile_definitions(bench_nest PRIVATE KFX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(bench_nest PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
