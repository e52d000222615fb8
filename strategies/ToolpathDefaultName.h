#pragma once
// The names a toolpath form proposes for a new toolpath: each form type has a name format of the string table
// ("Preenchimento %d") and a counter of its own, 1 at start-up, that only that form type raises. Building a form
// formats its counter into the format; while a toolpath of that name exists (case-blind) the counter goes up and
// the name is formatted again. A free name leaves the counter as it is, so forms built one after another without
// a calculation propose the same name. At 99 the counter stops: the name last formatted stays although it exists,
// and a form built with the counter at 99 proposes no name at all.

#include <QString>

// The form types with a counter of their own (the pocket form's two modes share one, the profile form's four
// modes another).
enum ToolpathNameCounter
{
    PocketNameCounter,
    KerfixNameCounter,
    DrillNameCounter,
    ProfileNameCounter,
    QuickEngraveNameCounter,
    TextureNameCounter,
    FlutingNameCounter,
    BevelCarveNameCounter,
    RoughNameCounter,
    FinishNameCounter,
    ToolpathNameCounterCount
};

// The name format string ids of the carving, pocket and drilling forms.
constexpr unsigned kPocketNameFormat = 353;      // "Preenchimento %d"
constexpr unsigned kPocketInlayNameFormat = 692; // "Caviadade de Entalhe %d"
constexpr unsigned kKerfixNameFormat = 122;      // "Entalhe %d"
constexpr unsigned kDrillNameFormat = 356;       // "Broca %d"

// The last value a counter reaches.
constexpr int kLastToolpathNameNumber = 99;

// The process-wide value of a counter (for the forms and their tests).
int& ToolpathNameCounterValue(ToolpathNameCounter counter);
// The number put into the format: its "%d" replaced by the number.
QString FormatToolpathName(unsigned formatStringId, int number);
// The proposed name by the rule above, against the toolpaths of the toolpath manager; empty while the counter
// is at 99.
QString MakeDefaultToolpathName(unsigned formatStringId, ToolpathNameCounter counter);
