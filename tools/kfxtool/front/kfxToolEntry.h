#pragma once
// The entry of kfxtool's commands library, which the kfxtool front loads when a command is given: it runs
// "kfxtool ARGS..." as a program's main would and returns the exit status.

extern "C" int kfxToolMain(int argc, char** argv);

using kfxToolMainFunction = int (*)(int argc, char** argv);

// The name under which the front looks the entry up in the loaded library.
inline constexpr const char kKfxToolEntryName[] = "kfxToolMain";
