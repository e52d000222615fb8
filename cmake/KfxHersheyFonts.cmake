# The shipped single-line fonts: Debian's Hershey fonts (hershey-fonts-data) converted at build time by
# "kfxtool jhf-convert" into Fonts/ of the installation tree. A damaged or missing source font fails the build.
set(KFX_HERSHEY_FOLDER /usr/share/hershey-fonts CACHE PATH "Folder of the Hershey .jhf fonts")
set(kfx_hershey_fonts
    rowmans "Roman Simplex" rowmand "Roman Duplex" rowmant "Roman Triplex" scripts "Script Simplex"
    scriptc "Script Complex" cursive "Cursive" futural "Sans" futuram "Sans Medium" timesr "Serif"
    timesrb "Serif Bold" timesi "Serif Italic" timesib "Serif Bold Italic" gothiceng "Gothic English"
    gothicger "Gothic German" gothicita "Gothic Italian")
set(kfx_hershey_outputs)
list(LENGTH kfx_hershey_fonts kfx_hershey_count)
math(EXPR kfx_hershey_last "${kfx_hershey_count} - 1")
foreach(i RANGE 0 ${kfx_hershey_last} 2)
    math(EXPR j "${i} + 1")
    list(GET kfx_hershey_fonts ${i} source)
    list(GET kfx_hershey_fonts ${j} style)
    set(jhf ${KFX_HERSHEY_FOLDER}/${source}.jhf)
    if(NOT EXISTS ${jhf})
        message(FATAL_ERROR "${jhf} is missing: install hershey-fonts-data (scripts/setup)")
    endif()
    set(output "${KFX_INSTALL_TREE}/Fonts/Hershey ${style}.yfont")
    add_custom_command(OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} -E make_directory ${KFX_INSTALL_TREE}/Fonts
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
                $<TARGET_FILE:kfxtool> jhf-convert ${jhf} "${output}" --name "Hershey ${style}"
        DEPENDS kfxtool ${jhf}
        COMMENT "Single-line font Hershey ${style}"
        VERBATIM)
    list(APPEND kfx_hershey_outputs "${output}")
endforeach()
add_custom_target(kfx_hershey_fonts ALL DEPENDS ${kfx_hershey_outputs})
