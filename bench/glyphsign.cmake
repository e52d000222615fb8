# The glyph sign: "Welcome to", "The Smith Family" and "Est. 1987" in DejaVu Serif at a cap height of 37.6 mm, made
# by kfxtool text-build into a contour fixture at build time for the benchmarks of the Voronoi kit, the engines and the
# booleans.
set(KFX_GLYPH_SIGN_FONT /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf)
set(KFX_GLYPH_SIGN ${CMAKE_CURRENT_BINARY_DIR}/glyphSign.contours)
add_custom_command(OUTPUT ${KFX_GLYPH_SIGN}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:kfxtool> text-build --font ${KFX_GLYPH_SIGN_FONT}
            --text-file ${CMAKE_CURRENT_SOURCE_DIR}/data/glyphSign.txt --place 0 0 37.6 --contours ${KFX_GLYPH_SIGN}
            > ${CMAKE_CURRENT_BINARY_DIR}/glyphSign.json
    DEPENDS kfxtool ${CMAKE_CURRENT_SOURCE_DIR}/data/glyphSign.txt ${KFX_GLYPH_SIGN_FONT}
    COMMENT "The glyph sign of the benchmarks"
    VERBATIM)
add_custom_target(bench_glyph_sign DEPENDS ${KFX_GLYPH_SIGN})
foreach(bench bench_voronoi bench_engines bench_geometry)
    add_dependencies(${bench} bench_glyph_sign)
    target_compile_definitions(${bench} PRIVATE KFX_GLYPH_SIGN="${KFX_GLYPH_SIGN}")
endforeach()
