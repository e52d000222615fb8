/*
 * Holds the one current tree pointer for the whole program; SetCurrent stores it without taking
 * ownership.
 */
#include "drawing/vcCadModelPreviewTree.h"

namespace {
vcCadModelPreviewTree* s_current = nullptr;
}

vcCadModelPreviewTree::~vcCadModelPreviewTree()
{
    // Destroying a tree that is not current leaves the current one in place.
    if (s_current == this)
        s_current = nullptr;
}

vcCadModelPreviewTree* vcCadModelPreviewTree::Current()
{
    return s_current;
}

void vcCadModelPreviewTree::SetCurrent(vcCadModelPreviewTree* tree)
{
    s_current = tree;
}
