#pragma once
// The objects that exist for the whole process, made in one fixed order before start-up and torn down in the
// reverse order after the application's exit: the crash handler, the private clipboard format, the product
// name, the square-root tables, the post-processor variables, the machine list, the toolpath manager and the
// others of the subsystems as they come. None of them touches a window, the settings or the resource pack.
//
// The application object itself comes first; its owner makes it before this object.

#include <QString>

#include <vector>

// The MIME type under which the job's vectors go to the clipboard (the private format "KorvaneVectorDataV3").
inline constexpr const char* kKorvaneClipboardMimeType = "application/x-korvane-vectordata-v3";

class KorvaneProcessObjects
{
public:
    // One object of the table: its number in the order of making, its name and whether this program has it yet.
    struct Item
    {
        int number;
        const char* name;
        bool present;
    };

    KorvaneProcessObjects();
    ~KorvaneProcessObjects();
    KorvaneProcessObjects(const KorvaneProcessObjects&) = delete;
    KorvaneProcessObjects& operator=(const KorvaneProcessObjects&) = delete;

    // The table, in the order of making (item 1 is the application object).
    static const std::vector<Item>& Items();
    // The numbers of the items made so far by the live object, and of those torn down, in the order it happened.
    static const std::vector<int>& MadeLog();
    static const std::vector<int>& TornDownLog();

    // The registered clipboard format: the MIME type above once the objects are made, else empty.
    static QString GetClipboardFormat();
};
