#pragma once
// The start-up and exit steps of the subsystems above the shell core (the 3D view, gadgets, PostScript fonts,
// simulation textures, snapping, single-line fonts, the job document and its templates): the application calls
// them through this interface, which those subsystems implement and install. The base class is the program
// before they exist: each step does nothing and each query answers as a program without that subsystem would.

#include "util/utColour.h"

#include <QString>

class KorvaneSubsystemHooks
{
public:
    virtual ~KorvaneSubsystemHooks();

    // --- window layouts ----------------------------------------------------------------------------------
    // Empties the window-layout list and takes the present monitor layout.
    virtual void ResetWindowLayouts() {}

    // --- 3D view -------------------------------------------------------------------------------------------
    // The 3D view's start-up values: overlay variant and plain-background flag.
    virtual void Set3dViewStartupValues(int /*overlayVariant*/, bool /*plainBackground*/) {}
    // The relief drawable's model-centred lighting.
    virtual void SetReliefModelCentredLighting(bool /*on*/) {}
    // The colours the 3D view paints its shaded background with now.
    virtual void Set3dViewBackgroundColours(COLORREF /*top*/, COLORREF /*bottom*/) {}
    // A 3D view exists; `softwareRenderer` tells whether it draws through a software renderer.
    virtual bool Has3dView(bool* /*softwareRenderer*/) const { return false; }
    // Drops the cached bounding box of the job material block's drawable.
    virtual void DropMaterialBlockDrawableBox() {}

    // --- gadgets ---------------------------------------------------------------------------------------------
    // Lists the gadgets of the folder, programs included.
    virtual void ScanGadgets(const QString& /*folder*/) {}

    // --- PostScript fonts ------------------------------------------------------------------------------------
    // The share (0 to 100) of the standard PostScript fonts that are not converted yet.
    virtual int UnconvertedPostScriptFontShare() const { return 0; }
    // Converts the missing PostScript fonts (while the splash shows).
    virtual void ConvertPostScriptFonts() {}
    // Frees the font converter's console when one was opened.
    virtual void FreeFontConverterConsole() {}

    // --- machining lists and settings -------------------------------------------------------------------------
    // Parses every post-processor definition of the folder into the post-processor list (every entry accepted).
    virtual void LoadPostProcessorList(const QString& folder);
    // Lists the simulation textures and reads the shading settings; frees them (and the simulation model) at exit.
    virtual void LoadSimulationTextures();
    virtual void FreeSimulationTextures();
    // Deletes the process-wide material-setup record.
    virtual void DeleteToolpathPosData() {}

    // --- 2D view and drawing --------------------------------------------------------------------------------
    virtual void LoadSnapSettings() {}
    // Replaces the single-line font list with the fonts of the folder.
    virtual void LoadSingleLineFonts(const QString& /*folder*/) {}

    // --- job document -------------------------------------------------------------------------------------------
    // Makes the job template (registered) and the 3D-view template (kept apart); false when either fails.
    virtual bool CreateDocumentTemplates() { return true; }
    virtual void DeleteDocumentTemplates() {}
    // The number of open documents.
    virtual int GetDocumentCount() const { return 0; }
    // Opens a job named on the command line; false when it cannot be opened.
    virtual bool OpenDocumentFile(const QString& /*path*/) { return false; }
};

// The installed hooks; the base class (every step empty) when none is installed. The caller keeps ownership.
void KorvaneSetSubsystemHooks(KorvaneSubsystemHooks* hooks);
KorvaneSubsystemHooks& KorvaneGetSubsystemHooks();
