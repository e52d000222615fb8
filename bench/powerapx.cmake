# Curve fitting of a traced bitmap through the approximation library, against potrace's own curve optimisation.
add_executable(bench_curvefit bench_curvefit.cpp benchTraceGenerator.cpp)
kfx_link_whole(bench_curvefit powerapx voronoi fw)
target_link_libraries(bench_curvefit PRIVATE benchmark::benchmark ${KFX_POTRACE_LIBRARY})
set_target_properties(bench_curvefit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KFX_TOOLS_DIR})
