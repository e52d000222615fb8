/*
 * Reads the older V-bit carving toolpath and passes it to the current form for editing. Its record
 * adds only a version number to the base data, so StoreLegacyParameters supplies fixed settings.
 */
#include "machining/mcKerfixToolpath.h"

#include "machining/mcToolpathHost.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

FW_IMPLEMENT_SERIAL(mcKerfixToolpath, mcToolpath, 1)

mcKerfixToolpath::mcKerfixToolpath() = default;

mcKerfixToolpath::~mcKerfixToolpath() = default;

void mcKerfixToolpath::Serialize(fwArchive& ar)
{
    mcToolpath::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        return;
    }
    if (ar.ReadInt32() != kVersion)
        throw fwTextException("mcKerfixToolpath::Serialize - wrong version");
}

void mcKerfixToolpath::StoreLegacyParameters()
{
    // The settings go in first and the form is opened last, so that they are already in the
    // parameter list when it starts on this toolpath.
    SetString(QStringLiteral("EditingDialog"), QStringLiteral("KerfixFlatToolpathDialog"));
    SetString(QStringLiteral("ToolpathType"), QStringLiteral("KerfixToolpath"));
    SetDouble(QStringLiteral("StartDepth"), 0.0);
    SetDouble(QStringLiteral("FlatDepth"), 0.0);
    SetBool(QStringLiteral("DoFlatBottom"), false);
    SetBool(QStringLiteral("UseAreaClearTool"), false);

    mcToolpathFormIds ids;
    ids.dialogTemplate = kDialogTemplate;
    ids.captionString = kCaptionString;
    ids.icon = kIcon;
    mcHostOpenToolpathForm(QString::fromLatin1(kFormClass), this, ids);
}
