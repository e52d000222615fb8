# Checks that a core library stays below the window layer: run as
#   cmake -DTARGET=app -DLINKS=a|b|... -DSOURCES=x.cpp|... -DHEADERS_DIR=<folder> -DSKIP_SOURCES=y.cpp|...
#         -DWIDGETS_DIR=<QtWidgets include folder> -P core_layering.cmake
# LINKS are the library's own link libraries, SOURCES its sources; HEADERS_DIR holds its headers, of which those
# beside a SKIP_SOURCES file (the window-level target's files kept in the same folder) are not checked. The check
# fails on a link to a *_ui target, the widget layer or Qt's widget modules, and on an include of a header of a ui/
# folder, of platform/widgets/ or of Qt Widgets.

cmake_minimum_required(VERSION 3.25)

foreach(var TARGET LINKS SOURCES HEADERS_DIR WIDGETS_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "core_layering.cmake: ${var} is not given")
    endif()
endforeach()
string(REPLACE "|" ";" links "${LINKS}")
list(REMOVE_DUPLICATES links)
string(REPLACE "|" ";" sources "${SOURCES}")
string(REPLACE "|" ";" skipped "${SKIP_SOURCES}")

set(problems "")
foreach(link ${links})
    if(link MATCHES "(^|[^A-Za-z0-9])([A-Za-z0-9]+_ui|widgets|Qt6?::(Widgets|OpenGLWidgets))($|[^A-Za-z0-9_])")
        list(APPEND problems "${TARGET} links ${CMAKE_MATCH_2}")
    endif()
endforeach()

# The files to read: the sources, and the headers that are not those of the skipped sources.
set(files "")
foreach(src ${sources})
    if(src MATCHES "\\.(c|cc|cpp|h|hpp)$")
        list(APPEND files "${src}")
    endif()
endforeach()
set(skipped_stems "")
foreach(src ${skipped})
    get_filename_component(stem "${src}" NAME_WE)
    list(APPEND skipped_stems "${stem}")
endforeach()
file(GLOB headers "${HEADERS_DIR}/*.h")
foreach(header ${headers})
    get_filename_component(stem "${header}" NAME_WE)
    if(NOT stem IN_LIST skipped_stems)
        list(APPEND files "${header}")
    endif()
endforeach()
if(NOT files)
    message(FATAL_ERROR "core_layering.cmake: no files of ${TARGET} found")
endif()

# Qt Widgets' headers by name: the class headers (QDialog) and the module's own (qdialog.h, QtWidgets).
file(GLOB widget_headers RELATIVE "${WIDGETS_DIR}" "${WIDGETS_DIR}/*")
list(LENGTH widget_headers widget_header_count)
if(widget_header_count LESS 50 OR NOT "QDialog" IN_LIST widget_headers)
    message(FATAL_ERROR "core_layering.cmake: ${WIDGETS_DIR} does not hold Qt Widgets' headers")
endif()

foreach(file ${files})
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" name "${line}")
        string(REGEX REPLACE "^QtWidgets/" "" bare "${name}")
        if(name MATCHES "(^|/)ui/" OR name MATCHES "^platform/widgets/")
            list(APPEND problems "${file} includes ${name}")
        elseif(line MATCHES "<" AND (bare IN_LIST widget_headers OR name STREQUAL "QtWidgets"))
            list(APPEND problems "${file} includes ${name} (Qt Widgets)")
        endif()
    endforeach()
endforeach()

list(LENGTH files file_count)
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The core library ${TARGET} reaches the window layer; move the code to a ui/ target or call "
                        "it through an interface that the window layer installs:\n  ${text}")
endif()
message(STATUS "${TARGET}: ${file_count} files and its links stay below the window layer")
