/*
 * Runs one shaping step, given as a line already split into words, against the caller's height
 * model. The step name selects a branch, which checks the word count, then the numbers and flags,
 * and only then calls the model. A bad line therefore leaves the model and the answers as they
 * were and puts a message with the line number in the error text. Steps that yield a boolean
 * append it to the shared answer array, so its order follows the order of the calls.
 */
#include "tools/kfxtool/kfxHeightModelShaping.h"

#include "geometry/gePoint3.h"
#include "util/utProgressBar.h"
#include "view3d/cmMeshModel.h"

#include <QDir>
#include <QFile>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// A bar whose user presses Cancel once the run reaches a percentage.
class CancelAt : public utProgressBar
{
public:
    explicit CancelAt(double percent) : m_at(percent) {}
    bool SetProgress(int percent) override
    {
        // The cancelled state latches: once a report reaches the threshold, later calls return
        // false even for a lower percentage. With a threshold of 50.5, a report of 50 continues
        // and 51 cancels.
        if (percent >= m_at)
            m_cancelled = true;
        return !m_cancelled;
    }
    // Carries no percentage, so it can only repeat a cancel that SetProgress has already caused.
    bool Step() override { return !m_cancelled; }
    bool IsCancelled() override { return m_cancelled; }
    bool SetText(const QString&, bool) override { return true; }

private:
    double m_at;
    bool m_cancelled = false;
};

class Words
{
public:
    // The list must hold at least the step name, because Usage reads word 0 unchecked.
    Words(const QStringList& words, int line) : m_words(words), m_line(line) {}

    // The step's values (after its name).
    int Count() const { return int(m_words.size()) - 1; }
    // Index 0 is the first word after the name. There is no range check here, so callers settle
    // Count() first.
    const QString& At(int i) const { return m_words[i + 1]; }

    // With `asFloat` the numbers must also fit a float (heights and levels are stored as floats).
    bool Numbers(int first, int n, double* out, QString& error, bool asFloat = false) const
    {
        for (int i = 0; i < n; ++i) {
            bool ok = false;
            out[i] = At(first + i).toDouble(&ok);
            if (!ok || !std::isfinite(out[i])) {
                error = QStringLiteral("line %1: \"%2\" is not a finite number").arg(m_line).arg(At(first + i));
                return false;
            }
            // Checked before the callers narrow to float, where a value beyond the range has no
            // defined result; 1e39 is a finite double but fails here.
            if (asFloat && std::fabs(out[i]) > double(FLT_MAX)) {
                error = QStringLiteral("line %1: \"%2\" is out of range").arg(m_line).arg(At(first + i));
                return false;
            }
        }
        return true;
    }
    // The words from `first` on are each one of the flags, at most once; `set` gets which.
    bool Flags(int first, const QStringList& flags, std::vector<bool>& set, QString& error) const
    {
        // One entry per known flag, in the order of `flags`, so callers may index the result even
        // when no flag was given.
        set.assign(size_t(flags.size()), false);
        for (int i = first; i < Count(); ++i) {
            const qsizetype k = flags.indexOf(At(i));
            if (k < 0 || set[size_t(k)])
                return Usage(error);
            set[size_t(k)] = true;
        }
        return true;
    }
    // Returns false in every case, so that a check can fail and set its message in one expression.
    bool Usage(QString& error) const
    {
        static const char* const forms[][2] = {
            {"isolate", "isolate LEVEL Z"},
            {"sphere", "sphere R [cancel-at P]"},
            {"drape", "drape AX AY AZ BX BY BZ CX CY CZ [higher]"},
            {"in-triangle", "in-triangle AX AY BX BY CX CY PX PY TOL"},
            {"replace-below", "replace-below LEVEL Z"},
            {"packed16", "packed16 FILE"},
            {"raise", "raise Z [relative] [keep-unset]"},
        };
        for (const auto& f : forms)
            if (m_words[0] == QLatin1String(f[0]))
                error = QStringLiteral("line %1: \"%2\"").arg(m_line).arg(QLatin1String(f[1]));
        return false;
    }
    bool Need(int lo, int hi, QString& error) const { return (Count() >= lo && Count() <= hi) || Usage(error); }

private:
    QStringList m_words;
    int m_line;
};

} // namespace

kfxShapingStep kfxRunShapingStep(std::unique_ptr<cmMeshModel>& model, const QStringList& words, int line,
                                 const QString& folder, QJsonArray& queries, QString& error)
{
    const QString& name = words[0];
    const Words w(words, line);
    // Bound to the object held on entry. The sphere step may replace and destroy that object, so
    // `m` must not be used after the move there.
    cmMeshModel& m = *model;
    // Nine is the largest number of values a step reads, for drape and in-triangle.
    double v[9];
    const auto fail = [] { return kfxShapingStep::failed; };
    if (name == QLatin1String("isolate") || name == QLatin1String("replace-below")) {
        if (!w.Need(2, 2, error) || !w.Numbers(0, 2, v, error, true))
            return fail();
        queries.append(name == QLatin1String("isolate") ? m.IsolateEnclosedRegions(float(v[0]), float(v[1]))
                                                        : m.ReplaceBelow(float(v[0]), float(v[1])));
        return kfxShapingStep::done;
    }
    if (name == QLatin1String("sphere")) {
        // Need() takes a range and would accept two values, but only one or three are valid here.
        if (w.Count() != 1 && (w.Count() != 3 || w.At(1) != QLatin1String("cancel-at"))) {
            w.Usage(error);
            return fail();
        }
        if (!w.Numbers(0, 1, v, error))
            return fail();
        // Stays null without cancel-at, and is declared out here so that the bar outlives the
        // OffsetBySphere call.
        std::unique_ptr<CancelAt> progress;
        if (w.Count() == 3) {
            if (!w.Numbers(2, 1, v + 1, error))
                return fail();
            progress = std::make_unique<CancelAt>(v[1]);
        }
        std::unique_ptr<cmMeshModel> offset = m.OffsetBySphere(v[0], progress.get());
        // Must come before the move, which empties `offset` and would turn a success into false.
        queries.append(offset != nullptr);
        if (offset)
            model = std::move(offset);
        return kfxShapingStep::done;
    }
    if (name == QLatin1String("drape")) {
        std::vector<bool> flags;
        // The order matters: the count check makes the nine reads valid, and Flags then looks only
        // at a possible tenth word.
        if (!w.Need(9, 10, error) || !w.Numbers(0, 9, v, error) ||
            !w.Flags(9, {QStringLiteral("higher")}, flags, error))
            return fail();
        queries.append(m.DrapeTriangle(gePoint3(v[0], v[1], v[2]), gePoint3(v[3], v[4], v[5]),
                                       gePoint3(v[6], v[7], v[8]), flags[0]));
        return kfxShapingStep::done;
    }
    if (name == QLatin1String("in-triangle")) {
        if (!w.Need(9, 9, error) || !w.Numbers(0, 9, v, error))
            return fail();
        queries.append(cmMeshModel::IsPointInTriangle2D(gePoint3(v[0], v[1], 0), gePoint3(v[2], v[3], 0),
                                                        gePoint3(v[4], v[5], 0), gePoint3(v[6], v[7], 0), v[8]));
        return kfxShapingStep::done;
    }
    if (name == QLatin1String("packed16")) {
        if (!w.Need(1, 1, error))
            return fail();
        // An absolute FILE is kept as it is; the folder applies only to relative ones.
        const QString path = QDir(folder).absoluteFilePath(w.At(0));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("line %1: \"%2\" cannot be opened: %3").arg(line).arg(path, file.errorString());
            return fail();
        }
        const QByteArray bytes = file.readAll();
        queries.append(m.ReadPacked16(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                      static_cast<unsigned long>(bytes.size())));
        return kfxShapingStep::done;
    }
    if (name == QLatin1String("raise")) {
        std::vector<bool> flags;
        // The flags may come in either order: "raise 5 keep-unset" gives {false, true}.
        if (!w.Need(1, 3, error) || !w.Numbers(0, 1, v, error, true) ||
            !w.Flags(1, {QStringLiteral("relative"), QStringLiteral("keep-unset")}, flags, error))
            return fail();
        m.RaiseToLevel(float(v[0]), flags[0], flags[1]);
        return kfxShapingStep::done;
    }
    // No name matched, so the model, the answers and the error text are all untouched.
    return kfxShapingStep::unknown;
}
