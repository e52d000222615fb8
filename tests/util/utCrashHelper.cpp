// A tiny program that installs the crash handler and then crashes the way its argument says, so that the tests
// can look at what the handler left behind.
#include "util/utInstallCrashHandler.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <sys/mman.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* name = argc > 2 ? argv[2] : "Crash Test";
    utInstallCrashHandler(QString::fromUtf8(name));
    const char* how = argc > 1 ? argv[1] : "segv";
    if (std::strcmp(how, "segv") == 0) {
        // A page that may not be touched; its address is told first, so the report can be checked against it.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return 4;
        std::printf("address: 0x%016llx\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(page)));
        std::fflush(stdout);
        *static_cast<volatile int*>(page) = 1;
    } else if (std::strcmp(how, "raise") == 0) {
        std::raise(SIGSEGV);
    } else if (std::strcmp(how, "throw") == 0) {
        throw std::runtime_error("escaped on purpose");
    } else if (std::strcmp(how, "none") == 0) {
        return 0;
    }
    std::fprintf(stderr, "still alive\n");
    return 3;
}
