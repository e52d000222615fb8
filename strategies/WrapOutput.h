#pragma once
// Wrapped (rotary) output: before toolpaths are written through a post-processor that wraps the X or the Y
// moves round a rotary axis, the cylinder diameter and the place of Z zero are settled (from the job's wrap
// settings, or asked in the rotary dialog) and filled into the run's output settings.

#include <QString>

#include <functional>

class mcToolpathOutputHeader;

// What the rotary dialog is opened with, and (when it is accepted) what the user gave.
struct WrapDialogRequest
{
    bool wrapX = true;
    double diameter = 0.0;
    double wrappedLength = 0.0;
    bool zOnSurface = false;
    bool inMM = true;
};

// Shows the rotary dialog; true when it was accepted, with the request's diameter and zOnSurface taken from it.
using WrapDialogFunction = std::function<bool(WrapDialogRequest&)>;

// The settings section and key of the Z zero choice.
inline constexpr const char* kToolpathSaveFormSection = "ToolpathSaveForm";
inline constexpr const char* kWrappedZOriginKey = "WrappedZOriginOnSurface";

// The wrap angle text of the dialog: string 526 with wrappedLength / (diameter x pi) x 360 formatted "%3.1f".
QString WrapAngleText(double wrappedLength, double diameter);

// Settles the wrap of an output run (wrapX: the post-processor wraps X, else Y) into the header's wrap diameter
// (m_reserved[0]) and wrap Z offset (m_reserved[1]): false without a job, when the drawn toolpaths are wrapped
// round the other axis (message 725 or 726), when the dialog is cancelled, and for a job with Z zero at the
// material's centre (no message). The offset is 0 for Z zero on the cylinder surface, else the radius, less the
// material thickness for Z zero on the material's bottom. On success the Z zero choice is stored.
bool ConfigureWrappedOutput(bool wrapX, mcToolpathOutputHeader* settings, const WrapDialogFunction& dialog);
