// Fuzz target of the tool database file and of the tool database dialog's rules over what it reads: the input is
// written to a database file; the tools that load are written back and read again (the same tools, as many), and
// the dialog's editor opens the file in picker mode with the database locked (so the file is never written),
// clicks the first four tools, steps each one's angle, percentages and tool number, applies it and copies it.
// Messages go to a recording sink that answers every question with No; the settings and the files live in the
// process's own scratch folder (in memory where the system allows).

#include "FuzzScratch.h"
#include "machining/mcTool.h"
#include "machining/mcToolDatabaseFile.h"
#include "machining/mcToolDbEditor.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"

#include <QSettings>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string g_dir;
QString g_database;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class NoSink : public utRecordingMessageSink
{
public:
    int Show(const QString& text, unsigned flags, const QString& caption) override
    {
        utRecordingMessageSink::Show(text, flags, caption);
        return IDNO;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = FuzzScratchFolder(QStringLiteral("fuzz_tool_database")).toStdString();
    g_database = QString::fromStdString(g_dir + "/tools.tool_db");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(g_dir));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(g_database.toLocal8Bit().constData(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    NoSink sink;
    utScopedMessageSink scope(&sink);
    // The editor's settings go through one open settings file per input, as a batch of the program's does.
    const utProfileBatch settings;
    std::vector<std::unique_ptr<mcTool>> tools;
    QString message;
    const mcToolDatabaseFile::LoadResult result = mcToolDatabaseFile::Load(g_database, tools, &message);
    Check(result != mcToolDatabaseFile::LOAD_NOT_OPENED);
    if (result == mcToolDatabaseFile::LOAD_LATER_VERSION)
        Check(tools.empty());
    if (result != mcToolDatabaseFile::LOAD_OK)
        Check(!message.isEmpty());

    // What was read writes back and reads again as the same number of tools with the same names.
    if (!tools.empty()) {
        std::vector<const mcTool*> raw;
        for (const auto& t : tools)
            raw.push_back(t.get());
        const QString copy = QString::fromStdString(g_dir + "/copy.tool_db");
        QString writeMessage;
        if (mcToolDatabaseFile::Save(copy, raw, &writeMessage)) {
            std::vector<std::unique_ptr<mcTool>> again;
            Check(mcToolDatabaseFile::Load(copy, again, nullptr) == mcToolDatabaseFile::LOAD_OK);
            Check(again.size() == tools.size());
            for (size_t k = 0; k < tools.size(); ++k)
                Check(again[k]->GetName() == tools[k]->GetName());
        }
    }

    mcToolDbEditor::Options o;
    o.databasePath = g_database;
    o.useMachineList = false;
    o.useJobUnits = false;
    o.databaseLocked = true;
    o.allowedTypes = {0, 1, 2, 3, 4, 5, 6, 8, 9};
    mcToolDbEditor editor(o);
    editor.isShiftAndControlDown = [] { return false; };
    editor.OnInitDialog();
    const int count = int(editor.GetListNames().size());
    for (int i = 0; i < count && i < 4; ++i) {
        editor.OnListClick(i);
        editor.OnAngleStep(true);
        editor.OnAngleStep(false);
        editor.OnPercentStep(false, true);
        editor.OnPercentStep(true, false);
        editor.OnToolNumberStep(true);
        editor.Apply(false);
        editor.OnCopyTool();
    }
    editor.OnOK();
    return 0;
}
