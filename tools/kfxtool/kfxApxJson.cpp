/*
 * Converts approximation elements and points to JSON and reads the input of the apx commands:
 * option lists, contour files and text files with one case a line. The two halves are independent
 * and share no state. The readers for case files return a bool and leave the message to the
 * caller, who can add the line number; the readers for band commands report the error themselves
 * and return an exit code. A band command parses its arguments first, because the sampling
 * tolerance is computed from the two offsets found there.
 */
#include "tools/kfxtool/kfxApxJson.h"

#include "engines/powerapx/src/ApxBiEll.h"
#include "engines/powerapx/src/ApxBiarc.h"
#include "engines/powerapx/src/ApxEll.h"
#include "engines/powerapx/src/ApxSpline.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QFile>

#include <cmath>

// Coordinates are written as given, so a caller working in scaled coordinates must convert them
// first.
QJsonArray kfxApxPoint(apx::Point p)
{
    return QJsonArray{p.x, p.y};
}

namespace {

// Serves both the single elliptic arc and each half of a bi-ellipse, so the two use the same keys.
void AddEllipse(QJsonObject& o, const apx::ApxEll& e)
{
    o.insert(QStringLiteral("straight"), e.straight);
    o.insert(QStringLiteral("centre"), kfxApxPoint(e.centre));
    o.insert(QStringLiteral("axis"), kfxApxPoint(e.axis));
    o.insert(QStringLiteral("major"), e.major);
    o.insert(QStringLiteral("minor"), e.minor);
    o.insert(QStringLiteral("ccw"), e.ccw);
}

} // namespace

// The fields common to all elements come first, then those of the concrete class. Type() decides
// the static cast, so each number here must stay tied to its class.
QJsonObject kfxApxElement(const apx::ApxElem& e)
{
    QJsonObject o;
    o.insert(QStringLiteral("type"), e.Type());
    o.insert(QStringLiteral("from"), kfxApxPoint(e.StartPoint()));
    o.insert(QStringLiteral("to"), kfxApxPoint(e.EndPoint()));
    o.insert(QStringLiteral("start_direction"), kfxApxPoint(e.StartTangent()));
    o.insert(QStringLiteral("end_direction"), kfxApxPoint(e.EndTangent()));
    o.insert(QStringLiteral("usable"), e.IsUsable(true));
    switch (e.Type()) {
    case 2: {
        const auto& b = static_cast<const apx::ApxBiarc&>(e);
        o.insert(QStringLiteral("kind"), b.kind);
        o.insert(QStringLiteral("centre1"), kfxApxPoint(b.centre1));
        o.insert(QStringLiteral("centre2"), kfxApxPoint(b.centre2));
        o.insert(QStringLiteral("junction"), kfxApxPoint(b.junction));
        o.insert(QStringLiteral("ccw1"), b.ccw1);
        o.insert(QStringLiteral("ccw2"), b.ccw2);
        o.insert(QStringLiteral("radius1"), b.radius1);
        o.insert(QStringLiteral("radius2"), b.radius2);
        break;
    }
    case 3:
        AddEllipse(o, static_cast<const apx::ApxEll&>(e));
        break;
    case 4: {
        const auto& s = static_cast<const apx::ApxSpline&>(e);
        o.insert(QStringLiteral("control1"), kfxApxPoint(s.control1));
        o.insert(QStringLiteral("control2"), kfxApxPoint(s.control2));
        QJsonArray flat;
        for (const apx::Point& p : s.polyline)
            flat.append(kfxApxPoint(p));
        o.insert(QStringLiteral("flat"), flat);
        break;
    }
    case 5: {
        const auto& b = static_cast<const apx::ApxBiEll&>(e);
        o.insert(QStringLiteral("straight"), b.straight);
        QJsonArray ellipses;
        // Either half may be missing and is then skipped without a placeholder. If only the second
        // exists, it stands at index 0 of the array.
        for (const apx::ApxEll* ell : {b.first.get(), b.second.get()}) {
            if (!ell)
                continue;
            QJsonObject eo;
            AddEllipse(eo, *ell);
            // Each half needs its own end points, since "from" and "to" of the outer object are
            // those of the whole element.
            eo.insert(QStringLiteral("from"), kfxApxPoint(ell->StartPoint()));
            eo.insert(QStringLiteral("to"), kfxApxPoint(ell->EndPoint()));
            ellipses.append(eo);
        }
        o.insert(QStringLiteral("ellipses"), ellipses);
        break;
    }
    // An element without extra fields, such as the segment, is complete with the common ones.
    default:
        break;
    }
    return o;
}

// Reading starts at word `from`, which lets a caller skip a leading operation name. No words left
// is a success with an empty result, so callers check the count. After a failure `out` still holds
// the numbers before the bad word.
bool kfxApxNumbers(const QStringList& words, qsizetype from, std::vector<double>& out, QString& error)
{
    out.clear();
    for (qsizetype i = from; i < words.size(); ++i) {
        bool ok = false;
        const double v = words[i].toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            error = QStringLiteral("\"%1\" is not a finite number").arg(words[i]);
            return false;
        }
        out.push_back(v);
    }
    return true;
}

// Entries are appended; the vector is not cleared first.
bool kfxApxCaseLines(const QString& path, std::vector<std::pair<int, QString>>& lines, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    int number = 0;
    while (!f.atEnd()) {
        const QByteArray raw = f.readLine();
        // Blank and comment lines count as well, so error messages give the real line of the file:
        // a comment, an empty line and then a case yield one entry numbered 3.
        ++number;
        QString line = QString::fromUtf8(raw);
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        // Trimming follows the cut at '#', so a line holding only a comment ends up empty and is
        // dropped. It also removes the line break that readLine keeps.
        line = line.trimmed();
        if (!line.isEmpty())
            lines.emplace_back(number, line);
    }
    return true;
}

int kfxApxReadContours(const QString& path, double left, double right, vdContourFixture::ContourList& contours,
                       double& samplingTol)
{
    try {
        contours = vdContourFixture::ReadFile(path);
    } catch (const vdContourFixtureError& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
    // Offsets 0.3 and -0.5 give 0.5 / 2 = 0.25. Two zeros give 0, which is not refused here; a
    // caller that needs a positive tolerance has to see to it.
    samplingTol = std::fmax(std::fabs(left), std::fabs(right)) / 2.0;
    return -1;
}

int kfxApxParseBandArgs(const QStringList& args, const QStringList& switches, const kfxCommand& command,
                        kfxApxBandArgs& out)
{
    if (args.isEmpty())
        return kfxUsageError(command);
    // The type is read as a double so that it can share the code for the other two options; it is
    // checked and converted after the loop.
    double typeValue = 2.0;
    bool haveLeft = false, haveRight = false, haveType = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // A switch given twice fails this test, finds no target below and so ends in the usage
        // error.
        if (switches.contains(a) && !out.switches.count(a)) {
            out.switches.insert(a);
            continue;
        }
        double* target = nullptr;
        bool* seen = nullptr;
        if (a == QLatin1String("--left")) {
            target = &out.left;
            seen = &haveLeft;
        } else if (a == QLatin1String("--right")) {
            target = &out.right;
            seen = &haveRight;
        } else if (a == QLatin1String("--type")) {
            target = &typeValue;
            seen = &haveType;
        }
        // Covers an unknown word, an option given twice and an option with no value after it.
        if (!target || *seen || i + 1 >= args.size())
            return kfxUsageError(command);
        bool ok = false;
        *target = args[++i].toDouble(&ok);
        // The index now stands on the value, while `a` still refers to the option's name, so the
        // message shows both.
        if (!ok || !std::isfinite(*target))
            return kfxFail(QStringLiteral("%1 must be a number, not \"%2\"").arg(a, args[i]));
        *seen = true;
    }
    if (!haveLeft || !haveRight)
        return kfxUsageError(command);
    out.type = static_cast<int>(typeValue);
    // The comparison with the original double refuses fractions: 2.5 is cut to 2 and differs,
    // whereas 3.0 passes as 3.
    if (out.type != typeValue || out.type < 1 || out.type > 5)
        return kfxFail(QStringLiteral("the element type must be 1 to 5"));
    return -1;
}
