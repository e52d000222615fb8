// kfxtool dxf-import: a DXF or DWG file (told apart by content) read into a fresh layer manager, as the import
// command of the program does before it merges the layers into the job.
//
//   dxf-import FILE [--inch] [--audited]
//   -> {"layers":[{"name":..,"colour":[r,g,b],"fixture":TEXT}],"reports":[{"kind":0|1,"name","value",
//       "validation","default"}],"entities":{KIND:count},"notImported":{KIND:count}}
//
// Every layer of the target in order with its contours in the fixture form; the drawing's model-space entities
// by DXF name and those of them not taken. A failed read exits 2 with the text of question 714, or with
// --audited "Failed to import data". The reader's questions (a DWG read with recoverable errors: go on?) are
// asked on standard error and answered on standard input, "n" or "no" for No; an empty line or the end of
// the input takes the default, Yes, which keeps the data.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdContourFixture.h"
#include "io/odaOpenDwgReader.h"
#include "resources/kfxStringTable.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utColour.h"
#include "util/utMessageSink.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <string>

namespace {

// Yes/No questions on standard error, answered on standard input; everything else as the tools' default.
class QuestionSink : public utMessageSink
{
public:
    int Show(const QString& text, unsigned flags, const QString& caption) override
    {
        if ((flags & MB_TYPEMASK) != MB_YESNO) {
            ShowPlain(text);
            return IDOK;
        }
        std::fprintf(stderr, "%s: %s [Y/n] ", caption.toUtf8().constData(), text.trimmed().toUtf8().constData());
        std::fflush(stderr);
        std::string answer;
        for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
            answer += char(c);
        std::fprintf(stderr, "\n");
        const QString a = QString::fromStdString(answer).trimmed().toLower();
        return a == QLatin1String("n") || a == QLatin1String("no") ? IDNO : IDYES;
    }
    void ShowPlain(const QString& text) override { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
};

QJsonObject Counts(const std::map<std::string, long>& counts)
{
    QJsonObject out;
    for (const auto& [kind, count] : counts)
        out.insert(QString::fromStdString(kind), qint64(count));
    return out;
}

int RunDxfImport(const QStringList& args);
const kfxCommand s_dxfImport("dxf-import", "dxf-import FILE [--inch] [--audited]", RunDxfImport);

int RunDxfImport(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_dxfImport);
    bool inch = false, audited = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--inch"))
            inch = true;
        else if (args[i] == QLatin1String("--audited"))
            audited = true;
        else
            return kfxUsageError(s_dxfImport);
    }
    QuestionSink questions;
    utScopedMessageSink scope(&questions);
    vcCadLayerManager target;
    odaOpenDwgReader reader(inch);
    if (!reader.ReadDrawing(args[0], &target, audited)) {
        const QString why = reader.LastError().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reader.LastError());
        return kfxFail((audited ? QStringLiteral("Failed to import data") : kfxLoadString(714)) + why);
    }
    QJsonArray layers;
    for (POSITION lp = target.GetHeadPosition(); lp;) {
        const vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
        std::string fixture;
        const vcCadObjectList& objects = layer->GetObjects();
        for (POSITION op = objects.GetHeadPosition(); op;) {
            vcCadObject* object = vcCadObjectList::GetNext(op);
            if (auto* contour = dynamic_cast<vcCadContour*>(object); contour && contour->GetContourConst())
                vdContourFixture::WriteContour(*contour->GetContourConst(), fixture);
        }
        const COLORREF c = layer->GetColour();
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), layer->GetName());
        entry.insert(QStringLiteral("colour"), QJsonArray{int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))});
        entry.insert(QStringLiteral("fixture"), QString::fromStdString(fixture));
        layers.append(entry);
    }
    QJsonArray reports;
    for (const odaAuditReport& r : reader.Reports()) {
        reports.append(QJsonObject{{QStringLiteral("kind"), r.kind},
                                   {QStringLiteral("name"), r.name},
                                   {QStringLiteral("value"), r.value},
                                   {QStringLiteral("validation"), r.validation},
                                   {QStringLiteral("default"), r.defaultValue}});
    }
    QJsonObject root;
    root.insert(QStringLiteral("layers"), layers);
    root.insert(QStringLiteral("reports"), reports);
    root.insert(QStringLiteral("entities"), Counts(reader.EntityCounts()));
    root.insert(QStringLiteral("notImported"), Counts(reader.NotImportedCounts()));
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
