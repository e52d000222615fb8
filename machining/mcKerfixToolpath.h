#pragma once
// The V-bit carving toolpath of older job files. It is only ever read: it has no settings of its own, and
// editing it turns it into the current V-bit carving form's settings and opens that form.

#include "machining/mcToolpath.h"

class mcKerfixToolpath : public mcToolpath
{
    FW_DECLARE_SERIAL(mcKerfixToolpath)

public:
    static constexpr int32_t kVersion = 1;
    // The form that edits these toolpaths, and its picture in the toolpath tool box.
    static constexpr const char* kFormClass = "uiKerfixForm";
    static constexpr int kDialogTemplate = 250;
    static constexpr int kCaptionString = 117;
    static constexpr int kIcon = 250;

    mcKerfixToolpath();
    ~mcKerfixToolpath() override;

    // Base record, then version 1; reading requires exactly 1.
    void Serialize(fwArchive& ar) override;
    // Writes the V-bit form's settings for a toolpath without a flat bottom into the parameter list, then opens
    // the V-bit carving form on this toolpath.
    void StoreLegacyParameters() override;
};
