# The ESICUP instance reader and, on the small instances it takes, the nesting engine with its overlap check.
kfx_add_fuzz(fuzz_esicup SOURCES fuzz_esicup.cpp LIBS nesting)
