// kfxtool with its commands library linked directly instead of loaded by the front: the build runs it to take the
// usage table that the front prints when it is given no arguments.

#include "tools/kfxtool/front/kfxToolEntry.h"

int main(int argc, char** argv)
{
    return kfxToolMain(argc, argv);
}
