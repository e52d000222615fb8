// kfxtool: the front of the developer tool. With no arguments it prints the usage table of every command, which the
// build took from the commands library, and ends without loading anything beyond the C library; with arguments it
// loads the commands library from the folder of this program and runs it.

#include "tools/kfxtool/front/kfxToolEntry.h"
#include "tools/kfxtool/front/kfxUsageText.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// The commands library's path: its file name (KFX_TOOL_COMMANDS_LIBRARY) in the folder of this program, links
// followed, so that the build folder and the installation tree alike find it beside the program. False when the
// path cannot be made.
bool CommandsLibraryPath(char (&path)[PATH_MAX])
{
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash)
        return false;
    const size_t folder = size_t(slash - path) + 1;
    const size_t name = std::strlen(KFX_TOOL_COMMANDS_LIBRARY);
    if (folder + name >= sizeof(path))
        return false;
    std::memcpy(path + folder, KFX_TOOL_COMMANDS_LIBRARY, name + 1);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs(kKfxUsageText, stderr);
        return 2;
    }
    char path[PATH_MAX];
    if (!CommandsLibraryPath(path)) {
        std::fputs("kfxtool: cannot find the folder of this program to load " KFX_TOOL_COMMANDS_LIBRARY "\n", stderr);
        return 2;
    }
    // Global, as the libraries of a program linked with them are: whatever the commands load later finds them.
    void* library = dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
    if (!library) {
        std::fprintf(stderr, "kfxtool: cannot load the commands library: %s\n", dlerror());
        return 2;
    }
    const auto entry = reinterpret_cast<kfxToolMainFunction>(dlsym(library, kKfxToolEntryName));
    if (!entry) {
        std::fprintf(stderr, "kfxtool: %s has no entry %s\n", path, kKfxToolEntryName);
        return 2;
    }
    return entry(argc, argv);
}
