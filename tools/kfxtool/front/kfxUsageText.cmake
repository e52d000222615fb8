# Writes the usage table that "kfxtool help" prints into a C header for kfxtool's front, which prints the same table
# when it is given no arguments. -DTOOL=<a program that runs the commands library> -DOUTPUT=<the header>.
# The header is written on every run, so that the front is linked anew whenever the commands library is, and what
# depends on the kfxtool program sees the library's changes.
execute_process(COMMAND ${TOOL} help OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT text MATCHES "^usage: kfxtool ")
    message(FATAL_ERROR "${TOOL} help failed (${status}): ${errors}")
endif()
string(HEX "${text}" hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT} "#pragma once\n// Made by the build from \"kfxtool help\": the usage table of every command.\n\n"
     "inline constexpr const char kKfxUsageText[] = {\n    ${bytes}0};\n")
