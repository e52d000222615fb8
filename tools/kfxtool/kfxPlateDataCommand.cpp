// kfxtool plate-data SCRIPT: the plate production data (layout, margins, table of data) driven step by step, with
// one document parameter list and the process's settings file shared by the whole script.
//
// Steps (one a line; blank lines and lines beginning with "#" skipped):
//     units mm|inch                                  the job's unit
//     layout SW SH PW PH L R T B XS YS NX NY         every layout value
//     layout-write-registry SECTION | layout-read-registry SECTION
//     layout-write-params | layout-read-params
//     separator K [C]                                SetSeparator: the kind and the custom character (one
//                                                    character as written, else its number)
//     headings 0|1                                   the first line names the fields
//     line TEXT                                      AddLine of the rest of the line as it stands
//     clear-lines                                    RemoveAll
//     text-write-params | text-read-params
//     text-write-registry SECTION | text-read-registry SECTION
// After each step one JSON line: {"step", "ok", "layout": {"sheet": [w, h], "plate": [w, h], "margins": [l, r, t,
// b, xs, ys], "plates": [nx, ny]}, "records", "range": [max, min], "lines": [[fields]], "names": [names of fields
// 0 .. max - 1], "record0": [fields of record 0], "params": {name: value}}.

#include "io/plPlateLayoutData.h"
#include "io/plTextData.h"
#include "tools/kfxtool/kfxArgValues.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utParameter.h"
#include "util/utParameterObject.h"
#include "util/utUnits.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace {

constexpr unsigned kFieldNameString = 450;

int RunPlateData(const QStringList& args);
const kfxCommand s_plateData("plate-data", "plate-data SCRIPT", RunPlateData);

struct PlateDataRun
{
    utParameterObject params;
    plPlateLayoutData layout;
    plTextData text;
};

bool ReadNumber(const QString& word, double* value)
{
    bool ok = false;
    *value = word.toDouble(&ok);
    return ok && std::isfinite(*value);
}

bool ReadInt(const QString& word, int* value)
{
    bool ok = false;
    *value = word.toInt(&ok);
    return ok;
}

bool SetLayout(const QStringList& words, plPlateLayoutData& layout, QString& problem)
{
    if (words.size() != 13) {
        problem = QStringLiteral("layout needs SW SH PW PH L R T B XS YS NX NY");
        return false;
    }
    double v[10];
    for (int i = 0; i < 10; ++i)
        if (!ReadNumber(words[i + 1], &v[i])) {
            problem = QStringLiteral("not a finite number: %1").arg(words[i + 1]);
            return false;
        }
    int nx = 0, ny = 0;
    if (!ReadInt(words[11], &nx) || !ReadInt(words[12], &ny)) {
        problem = QStringLiteral("plate counts are whole numbers");
        return false;
    }
    layout.sheetWidth = v[0];
    layout.sheetHeight = v[1];
    layout.plateWidth = v[2];
    layout.plateHeight = v[3];
    layout.margins = {v[4], v[5], v[6], v[7], v[8], v[9]};
    layout.numPlatesX = nx;
    layout.numPlatesY = ny;
    return true;
}

QJsonObject State(const QString& step, bool ok, PlateDataRun& run)
{
    const plPlateLayoutData& l = run.layout;
    const plMargins& m = l.margins;
    QJsonObject layout;
    layout[QStringLiteral("sheet")] = QJsonArray{l.sheetWidth, l.sheetHeight};
    layout[QStringLiteral("plate")] = QJsonArray{l.plateWidth, l.plateHeight};
    layout[QStringLiteral("margins")] = QJsonArray{m.left, m.right, m.top, m.bottom, m.xSpacing, m.ySpacing};
    layout[QStringLiteral("plates")] = QJsonArray{l.numPlatesX, l.numPlatesY};
    int most = 0, least = 0;
    run.text.GetFieldCountRange(&most, &least);
    QJsonArray lines;
    for (int i = 0; i < run.text.GetLineCount(); ++i)
        lines.append(QJsonArray::fromStringList(run.text.GetLine(i).GetFields()));
    QJsonArray names;
    QJsonArray record0;
    for (int f = 0; f < most; ++f) {
        names.append(run.text.GetFieldName(f, kFieldNameString));
        record0.append(run.text.GetRecordField(0, f));
    }
    QJsonObject params;
    for (const utParameter* p : run.params.GetParameterList())
        params[p->GetName()] = kfxParameterJson(*p);
    QJsonObject out;
    out[QStringLiteral("step")] = step;
    out[QStringLiteral("ok")] = ok;
    out[QStringLiteral("layout")] = layout;
    out[QStringLiteral("records")] = run.text.GetRecordCount();
    out[QStringLiteral("range")] = QJsonArray{most, least};
    out[QStringLiteral("lines")] = lines;
    out[QStringLiteral("names")] = names;
    out[QStringLiteral("record0")] = record0;
    out[QStringLiteral("params")] = params;
    return out;
}

// Runs one step; false with the problem for a step that cannot be run, else `ok` is the operation's answer.
bool Step(const QString& line, PlateDataRun& run, bool& ok, QString& problem)
{
    const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QString& command = words[0];
    auto section = [&]() -> QString {
        if (words.size() != 2) {
            problem = QStringLiteral("%1 needs a section").arg(command);
            return QString();
        }
        return words[1];
    };
    auto noWords = [&]() {
        if (words.size() == 1)
            return true;
        problem = QStringLiteral("%1 takes no words").arg(command);
        return false;
    };
    ok = true;
    if (command == QLatin1String("units")) {
        if (words.size() != 2 || (words[1] != QLatin1String("mm") && words[1] != QLatin1String("inch"))) {
            problem = QStringLiteral("units mm|inch");
            return false;
        }
        utSetInMM(words[1] == QLatin1String("mm"));
    } else if (command == QLatin1String("layout")) {
        return SetLayout(words, run.layout, problem);
    } else if (command == QLatin1String("layout-write-registry") || command == QLatin1String("layout-read-registry")) {
        const QString name = section();
        if (name.isEmpty())
            return false;
        if (command == QLatin1String("layout-write-registry"))
            run.layout.WriteToRegistry(name);
        else
            run.layout.ReadFromRegistry(name);
    } else if (command == QLatin1String("layout-write-params")) {
        if (!noWords())
            return false;
        ok = run.layout.WriteToParameters(&run.params);
    } else if (command == QLatin1String("layout-read-params")) {
        if (!noWords())
            return false;
        ok = run.layout.ReadFromParameters(&run.params);
    } else if (command == QLatin1String("separator")) {
        int kind = 0;
        if (words.size() < 2 || words.size() > 3 || !ReadInt(words[1], &kind)) {
            problem = QStringLiteral("separator K [C]");
            return false;
        }
        int custom = 0;
        run.text.GetSeparator(&custom);
        if (words.size() == 3) {
            if (words[2].size() == 1)
                custom = words[2][0].unicode();
            else if (!ReadInt(words[2], &custom) || custom < 1 || custom > 0xFFFF) {
                problem = QStringLiteral("a custom separator is one character or its number (1 to 65535)");
                return false;
            }
        }
        ok = run.text.SetSeparator(kind, custom);
    } else if (command == QLatin1String("headings")) {
        if (words.size() != 2 || (words[1] != QLatin1String("0") && words[1] != QLatin1String("1"))) {
            problem = QStringLiteral("headings 0|1");
            return false;
        }
        run.text.SetFirstLineIsHeadings(words[1] == QLatin1String("1"));
    } else if (command == QLatin1String("line")) {
        // The rest of the line as it stands: everything after "line" and the one character that ends the word.
        const qsizetype at = line.indexOf(QLatin1String("line")) + 4;
        ok = run.text.AddLine(at < line.size() ? line.mid(at + 1) : QString());
    } else if (command == QLatin1String("clear-lines")) {
        if (!noWords())
            return false;
        run.text.RemoveAll();
    } else if (command == QLatin1String("text-write-params")) {
        if (!noWords())
            return false;
        ok = run.text.WriteToParameters(&run.params);
    } else if (command == QLatin1String("text-read-params")) {
        if (!noWords())
            return false;
        ok = run.text.ReadFromParameters(&run.params);
    } else if (command == QLatin1String("text-write-registry") || command == QLatin1String("text-read-registry")) {
        const QString name = section();
        if (name.isEmpty())
            return false;
        if (command == QLatin1String("text-write-registry"))
            run.text.WriteToRegistry(name);
        else
            run.text.ReadFromRegistry(name);
    } else {
        problem = QStringLiteral("unknown step \"%1\"").arg(command);
        return false;
    }
    return true;
}

int RunPlateData(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_plateData);
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        return kfxFail(QStringLiteral("\"%1\" cannot be opened: %2").arg(args[0], file.errorString()));
    const QString script = QString::fromUtf8(file.readAll());
    PlateDataRun run;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Leading blanks go; the rest of a data line stays as it stands.
        qsizetype first = 0;
        while (first < line.size() && (line[first] == QLatin1Char(' ') || line[first] == QLatin1Char('\t')))
            ++first;
        line = line.mid(first);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        bool ok = false;
        QString problem;
        if (!Step(line, run, ok, problem))
            return kfxFail(QStringLiteral("line %1: %2").arg(i + 1).arg(problem));
        const QByteArray json = QJsonDocument(State(line.trimmed(), ok, run)).toJson(QJsonDocument::Compact);
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace
