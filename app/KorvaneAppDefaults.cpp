/*
 * Holds the program's preferences in one in-memory struct and mirrors them to the settings. Most
 * getters answer from memory, while the setters go through StoreBool or StoreColour, which change
 * memory and write the key in the same call. Until LoadAppDefaults has run, the getters answer
 * with the struct's initial values. Some state lives elsewhere and is passed on: the fixing
 * timeout to the engines, the origin flag and background colours to the 3D view, the tolerances to
 * the machining model.
 */
#include "app/KorvaneAppDefaults.h"

#include "app/KorvaneSubsystemHooks.h"
#include "machining/mcDefaultTolerance.h"
#include "util/utProfile.h"
#include "util/utUnits.h"
#include "view3d/y3dViewSettings.h"

#include <QString>

namespace {

// The tolerance kinds of the machining model.
constexpr int k3dKind = 0;
// These numbers go as the last argument to GetDefaultTolerance and SetDefaultTolerance, so they
// must keep matching the numbering there; 3D comes before 2D.
constexpr int k2dKind = 1;
constexpr int kKerfixKind = 2;

constexpr COLORREF kPreviewColour = 16763080;    // red 200, green 200, blue 255
constexpr COLORREF kTopBackground = 16757940;    // red 180, green 180, blue 255
constexpr COLORREF kBottomBackground = 16769762; // red 226, green 226, blue 255
constexpr int kFactoryTimeout = 60;

// The initial values do two jobs: they are the state before loading, which ForgetAppDefaults
// restores, and for most keys the fallback LoadAppDefaults uses when the settings have no entry.
struct Defaults
{
    bool recalcFeedrates = true;
    bool preserveTabLayout = false;
    bool preserveDialogLayout = false;
    bool preserveViewLayout = false;
    bool showSplash = true;
    bool swapTo3d = true;
    bool create2dPreviews = true;
    COLORREF previewColour = kPreviewColour;
    bool opsVisibleWithPreview = false;
    bool shadedBackground = true;
    COLORREF topBackground = kTopBackground;
    COLORREF bottomBackground = kBottomBackground;
    bool drawOrigin = true;
    bool tabletDriver = false;
};

// The struct is built on the first call, so it exists even when another static object's
// initialiser asks for a preference.
Defaults& Values()
{
    static Defaults values;
    return values;
}

QString Section()
{
    return QString::fromLatin1(kAppDefaultsSection);
}

bool ReadBool(const char* key, bool def)
{
    return utGetProfileBool(Section(), QString::fromLatin1(key), def);
}

// The settings hold colours as plain integers. A colour uses the low 24 bits, at most 16777215, so
// the casts to int and back lose nothing.
COLORREF ReadColour(const char* key, COLORREF def)
{
    return static_cast<COLORREF>(utGetProfileInt(Section(), QString::fromLatin1(key), static_cast<int>(def)));
}

// Writes even when the value has not changed. LoadAppDefaults relies on this to put a missing key
// into the settings with its fallback.
void StoreBool(bool& value, const char* key, bool on)
{
    value = on;
    utWriteProfileBool(Section(), QString::fromLatin1(key), on);
}

void StoreColour(COLORREF& value, const char* key, COLORREF colour)
{
    value = colour;
    utWriteProfileInt(Section(), QString::fromLatin1(key), static_cast<int>(colour));
}

// The hook takes both colours together, so a change of one sends the other again as it stands in
// memory.
void TellViewColours()
{
    KorvaneGetSubsystemHooks().Set3dViewBackgroundColours(Values().topBackground, Values().bottomBackground);
}

} // namespace

void LoadAppDefaults()
{
    // Each current member is passed as the fallback for its own key. A second load therefore keeps
    // the value in memory for a key the settings lack, not the initial one.
    Defaults& v = Values();
    v.recalcFeedrates = ReadBool("RecalcFeedratesWhenChangeUnits", v.recalcFeedrates);
    v.preserveTabLayout = ReadBool("WindowPreserveTabLayout", v.preserveTabLayout);
    v.preserveDialogLayout = ReadBool("WindowPreserveDialogLayout", v.preserveDialogLayout);
    v.preserveViewLayout = ReadBool("WindowPreserveViewLayout", v.preserveViewLayout);
    v.showSplash = ReadBool("WindowShowSplashScreen", v.showSplash);
    v.swapTo3d = ReadBool("SwapTo3dWhenCalcToolpath", v.swapTo3d);
    v.create2dPreviews = ReadBool("Create2dToolpathPreviews", v.create2dPreviews);
    v.previewColour = ReadColour("2dToolpathPreviewSolidColour", v.previewColour);
    v.opsVisibleWithPreview = ReadBool("ToolpathOpsVisibleWithPreview", v.opsVisibleWithPreview);
    // Not clamped here: a stored value is used as it stands.
    ::SetToolpathGeometryFixingTimeout(utGetProfileInt(Section(), QStringLiteral("ToolpathGeometryFixingTimeout"),
                                                       GetToolpathGeometryFixingTimeout()));
    // The read is an argument, so it finishes before StoreBool changes the member and writes the
    // key. From here on the keys are written back as well as read.
    StoreBool(v.shadedBackground, "3dViewUseShadedBackground",
              ReadBool("3dViewUseShadedBackground", v.shadedBackground));
    StoreColour(v.topBackground, "3dViewTopShadedBackgroundColour",
                ReadColour("3dViewTopShadedBackgroundColour", v.topBackground));
    StoreColour(v.bottomBackground, "3dViewBottomShadedBackgroundColour",
                ReadColour("3dViewBottomShadedBackgroundColour", v.bottomBackground));
    // Goes through the setter so that the 3D view's own flag is set too. The fallback is the
    // literal false, not the member's initial true, so without a stored key the origin is off
    // after loading.
    Set3dViewDrawOrigin(ReadBool("3dViewDrawOrigin", false));
    // The fallback is again a literal: without a stored key the tablet driver is on after loading,
    // and that true is written.
    StoreBool(v.tabletDriver, "UseTabletDriver", ReadBool("UseTabletDriver", true));
    // Sent once, after both colours are in memory; sending earlier would pair a loaded colour with
    // an initial one.
    TellViewColours();
}

void ResetAppDefaults()
{
    Defaults& v = Values();
    // This flag has no setter and is not written here, so a false in the settings comes back with
    // the next LoadAppDefaults.
    v.recalcFeedrates = true;
    v.showSplash = true;
    SetWindowPreserveTabLayout(false);
    SetWindowPreserveDialogLayout(false);
    SetWindowPreserveViewLayout(false);
    SetWindowShowSplashScreen(true);
    SetSwapTo3dWhenCalcToolpath(true);
    SetCreate2dToolpathPreviews(true);
    Set2dToolpathPreviewSolidColour(kPreviewColour);
    SetToolpathOpsVisibleWithPreview(false);
    SetToolpathGeometryFixingTimeoutDefault(kFactoryTimeout);
    ResetDefaultTolerances();
    Set3dViewUseShadedBackground(true);
    // The view is told twice: first the factory top with the old bottom colour, then, after the
    // next call, both factory colours.
    Set3dViewTopShadedBackgroundColour(kTopBackground);
    Set3dViewBottomShadedBackgroundColour(kBottomBackground);
    Set3dViewDrawOrigin(false);
    SetUseTabletDriver(false);
}

void ForgetAppDefaults()
{
    // Assigning a fresh struct brings the member initialisers back in one step. No key is written,
    // so a later LoadAppDefaults still finds what the settings held.
    Values() = Defaults();
    ::SetToolpathGeometryFixingTimeout(kFactoryTimeout);
}

bool GetRecalcFeedratesWhenChangeUnits()
{
    return Values().recalcFeedrates;
}

bool GetWindowPreserveTabLayout()
{
    return Values().preserveTabLayout;
}

void SetWindowPreserveTabLayout(bool on)
{
    StoreBool(Values().preserveTabLayout, "WindowPreserveTabLayout", on);
}

bool GetWindowPreserveDialogLayout()
{
    return Values().preserveDialogLayout;
}

void SetWindowPreserveDialogLayout(bool on)
{
    StoreBool(Values().preserveDialogLayout, "WindowPreserveDialogLayout", on);
}

bool GetWindowPreserveViewLayout()
{
    return Values().preserveViewLayout;
}

void SetWindowPreserveViewLayout(bool on)
{
    StoreBool(Values().preserveViewLayout, "WindowPreserveViewLayout", on);
}

bool GetWindowShowSplashScreen()
{
    return Values().showSplash;
}

void SetWindowShowSplashScreen(bool on)
{
    StoreBool(Values().showSplash, "WindowShowSplashScreen", on);
}

bool GetSwapTo3dWhenCalcToolpath()
{
    return Values().swapTo3d;
}

void SetSwapTo3dWhenCalcToolpath(bool on)
{
    StoreBool(Values().swapTo3d, "SwapTo3dWhenCalcToolpath", on);
}

bool GetCreate2dToolpathPreviews()
{
    return Values().create2dPreviews;
}

void SetCreate2dToolpathPreviews(bool on)
{
    StoreBool(Values().create2dPreviews, "Create2dToolpathPreviews", on);
}

COLORREF Get2dToolpathPreviewSolidColour()
{
    return Values().previewColour;
}

void Set2dToolpathPreviewSolidColour(COLORREF colour)
{
    StoreColour(Values().previewColour, "2dToolpathPreviewSolidColour", colour);
}

bool GetToolpathOpsVisibleWithPreview()
{
    return Values().opsVisibleWithPreview;
}

void SetToolpathOpsVisibleWithPreview(bool on)
{
    StoreBool(Values().opsVisibleWithPreview, "ToolpathOpsVisibleWithPreview", on);
}

void SetToolpathGeometryFixingTimeoutDefault(int seconds)
{
    // The two ends behave differently: 10 becomes 15, 15 and 600 stay, but 601 falls back to 60
    // instead of being cut to 600.
    if (seconds < 15)
        seconds = 15;
    else if (seconds > 600)
        seconds = kFactoryTimeout;
    ::SetToolpathGeometryFixingTimeout(seconds);
    // Writes the adjusted number, so the settings and the engines hold the same value;
    // LoadAppDefaults does not check it again.
    utWriteProfileInt(Section(), QStringLiteral("ToolpathGeometryFixingTimeout"), seconds);
}

bool Get3dViewUseShadedBackground()
{
    return Values().shadedBackground;
}

void Set3dViewUseShadedBackground(bool on)
{
    StoreBool(Values().shadedBackground, "3dViewUseShadedBackground", on);
}

COLORREF Get3dViewTopShadedBackgroundColour()
{
    return Values().topBackground;
}

void Set3dViewTopShadedBackgroundColour(COLORREF colour)
{
    StoreColour(Values().topBackground, "3dViewTopShadedBackgroundColour", colour);
    TellViewColours();
}

COLORREF Get3dViewBottomShadedBackgroundColour()
{
    return Values().bottomBackground;
}

void Set3dViewBottomShadedBackgroundColour(COLORREF colour)
{
    StoreColour(Values().bottomBackground, "3dViewBottomShadedBackgroundColour", colour);
    TellViewColours();
}

bool Get3dViewDrawOrigin()
{
    // The 3D view's origin command turns the same flag without writing it.
    return y3dGetViewSettings().drawOrigin;
}

// The flag is kept twice. Get3dViewDrawOrigin answers from the view's copy, so without the second
// assignment a change would reach the settings but neither the view nor the getter.
void Set3dViewDrawOrigin(bool on)
{
    StoreBool(Values().drawOrigin, "3dViewDrawOrigin", on);
    y3dGetViewSettings().drawOrigin = on;
}

bool GetUseTabletDriver()
{
    return Values().tabletDriver;
}

void SetUseTabletDriver(bool on)
{
    StoreBool(Values().tabletDriver, "UseTabletDriver", on);
}

double Get2dToolpathTolerance()
{
    return GetDefaultTolerance(InMM(), k2dKind);
}

// The value is read in the job's current units. In a millimetre job the upper limit of 0.02 inch
// is 0.508, so 0.6 is stored as that limit and the answer is false.
bool Set2dToolpathTolerance(double value)
{
    return SetDefaultTolerance(value, InMM(), true, k2dKind);
}

double Get3dToolpathTolerance()
{
    return GetDefaultTolerance(InMM(), k3dKind);
}

bool Set3dToolpathTolerance(double value)
{
    return SetDefaultTolerance(value, InMM(), true, k3dKind);
}

double GetKerfixToolpathTolerance()
{
    return GetDefaultTolerance(InMM(), kKerfixKind);
}

bool SetKerfixToolpathTolerance(double value)
{
    return SetDefaultTolerance(value, InMM(), true, kKerfixKind);
}
