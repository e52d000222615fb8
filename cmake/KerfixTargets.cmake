# Common flags and the helpers that every folder uses to declare its targets.

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra)
endif()

find_program(KFX_CCACHE ccache)
if(KFX_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${KFX_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KFX_CCACHE})
endif()

find_program(KFX_MOLD mold)
if(KFX_MOLD AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_link_options(-fuse-ld=mold)
endif()

if(KFX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # Some 250 test programs link the libraries whole: compressed debug information keeps the build's disk use
    # to about two thirds.
    add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

if(KFX_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# kfx_add_library(<name> SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
# One static library per folder; the folder itself is the include root of the project.
function(kfx_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
endfunction()

# Classes register themselves with the run-time class list from static initialisers, so every library is
# linked whole into programs; otherwise a class that no code names would be missing when an archive names it.
function(kfx_link_whole target)
    foreach(lib ${ARGN})
        target_link_libraries(${target} PRIVATE ${lib})
        # Every occurrence of the library in this target's link line, also those that come through the
        # dependencies of other libraries, is linked whole.
        set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    endforeach()
endfunction()

# kfx_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [XVFB])
function(kfx_add_test name)
    cmake_parse_arguments(ARG "XVFB;WIDGETS" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    kfx_link_whole(${name} ${ARG_LIBS})
    if(ARG_WIDGETS)
        target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock kfx_test_main_widgets)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock kfx_test_main)
    endif()
    # The folders of the source and build trees go only to the sources that use them (directly or through the
    # tool runner), so that the compiler cache serves every other test source of another checkout of the tree.
    foreach(src ${ARG_SOURCES})
        get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(EXISTS ${abs})
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${abs})
            file(STRINGS ${abs} uses_paths REGEX "KFX_TEST_DATA|KFX_SOURCE_DIR|KFX_BINARY_DIR|kfxToolRun\\.h|KorvaneAppTestFixture\\.h")
            if(uses_paths)
                set_property(SOURCE ${abs} APPEND PROPERTY COMPILE_DEFINITIONS
                             KFX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data" KFX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             KFX_BINARY_DIR="${CMAKE_BINARY_DIR}")
            endif()
        endif()
    endforeach()
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_XVFB)
        # OpenGL exists only on a real X server: run under xvfb-run with the xcb platform.
        # Mesa's driver is unloaded before the leak check runs and leaves blocks that the check names no module
        # for, so no suppression can take them: these tests run without the leak check (their code's offscreen
        # tests keep it).
        set_property(TEST ${name} PROPERTY ENVIRONMENT "QT_QPA_PLATFORM=xcb" "ASAN_OPTIONS=detect_leaks=0")
    else()
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
