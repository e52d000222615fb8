/*
 * Runs the process-wide set-up from one numbered table and logs what was done. The constructor
 * walks Items() and hands each number except 1 to Make; the destructor walks the made log
 * backwards through TearDown. The logs and the clipboard format live in a static State instead of
 * the object, so the static getters can be called without one. The numbers in the table and the
 * cases of both switches have to agree.
 */
#include "app/KorvaneProcessObjects.h"

#include "app/KorvaneProgramIdentity.h"
#include "machining/mcMachineList.h"
#include "machining/mcPP_MasterVariable.h"
#include "machining/mcToolpathManager.h"
#include "util/utAppServices.h"
#include "util/utInstallCrashHandler.h"
#include "util/utSqrtTable.h"

namespace {

struct State
{
    QString clipboardFormat;
    std::vector<int> made;
    std::vector<int> tornDown;
};

State& Process()
{
    // Built on the first call, so the getters work, with empty results, even before an object
    // exists.
    static State state;
    return state;
}

// What making an item does; items of subsystems that are not in this program yet do nothing.
void Make(int number)
{
    switch (number) {
    case 2:
        utInstallCrashHandler(QString::fromLatin1(kBuiltInProductName));
        break;
    case 3:
        Process().clipboardFormat = QString::fromLatin1(kKorvaneClipboardMimeType);
        break;
    case 4:
        SetKorvaneProductName(QString::fromLatin1(kBuiltInProductName));
        break;
    case 8:
        utInitSqrtTable();
        break;
    case 9:
        // The result is dropped: the call is there to fix when the list is made, which also
        // decides when it is freed.
        mcPP_GetMasterVariables();
        break;
    case 10:
        mcGetMachineList();
        break;
    case 12:
        mcGetToolpathManager();
        break;
    default:
        break;
    }
}

void TearDown(int number)
{
    switch (number) {
    case 3:
        Process().clipboardFormat.clear();
        break;
    default:
        // The lists and the toolpath manager free their entries when the process ends, after this object, in
        // the reverse order of their making above.
        break;
    }
}

} // namespace

KorvaneProcessObjects::KorvaneProcessObjects()
{
    Process().made.clear();
    Process().tornDown.clear();
    for (const Item& item : Items()) {
        if (item.number == 1)
            continue; // made by the owner
        Make(item.number);
        // Items for which Make does nothing are logged as well, so a finished constructor leaves 2
        // to 23 in the log.
        Process().made.push_back(item.number);
    }
}

KorvaneProcessObjects::~KorvaneProcessObjects()
{
    const std::vector<int> made = Process().made;
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        TearDown(*it);
        Process().tornDown.push_back(*it);
    }
    // Only the made log is emptied; the teardown order stays readable until another object is
    // constructed.
    Process().made.clear();
}

const std::vector<KorvaneProcessObjects::Item>& KorvaneProcessObjects::Items()
{
    // The position of a row decides when it is made, not its number, so a new row belongs where
    // its turn comes. The constructor does not look at `present`; a row takes effect only through
    // a case in Make.
    static const std::vector<Item> items = {
        {1, "application object", true},
        {2, "crash handler", true},
        {3, "private clipboard format", true},
        {4, "product name", true},
        {5, "window-layout list", false},
        {6, "locale number characters", false},
        {7, "simulation texture lists", false},
        {8, "fast square-root tables", true},
        {9, "post-processor master variables", true},
        {10, "machine list", true},
        {11, "tool type names", false},
        {12, "toolpath manager", true},
        {13, "post-processor variable list", false},
        {14, "post-processor list", false},
        {15, "default toolpath tolerances", true},
        {16, "3D drawable list", false},
        {17, "arcball constants", false},
        {18, "2D view string", false},
        {19, "snap manager", false},
        {20, "single-line font list", false},
        {21, "gadget list", false},
        {22, "script-interface modules", false},
        {23, "curve approximation containers", false},
    };
    return items;
}

const std::vector<int>& KorvaneProcessObjects::MadeLog()
{
    return Process().made;
}

const std::vector<int>& KorvaneProcessObjects::TornDownLog()
{
    return Process().tornDown;
}

QString KorvaneProcessObjects::GetClipboardFormat()
{
    return Process().clipboardFormat;
}
