// kfxtool heightmodel: builds a height model from a list of steps, or shows a stored height-model block.
//
//   heightmodel build DESC [--write OUT]   DESC holds one step a line (blank lines and lines from '#' on are
//                                          skipped). OUT receives the block (its 4-byte length and the block).
//   heightmodel dump FILE [--cells]        FILE holds a block as OUT above; --cells adds the heights.
//
// Steps that change the model: "grid CX CY SX SY" (a new model), "offset X Y Z", "set I J Z",
// "block I0 J0 I1 J1 Z" (the inclusive cells), "fill Z [compact]", "add DZ", "scale F", "replace-unset Z".
// Steps that answer into "queries", in order: "combine MODE FILE", "extract X0 Y0 X1 Y1", "crop X0 Y0 X1 Y1"
// (a boolean; the extracted block becomes the model; FILE relative to DESC's folder), "height I J", "at X Y"
// (a number), "normal I J" ([x, y, z]), "range", "range-cells L B R T" ([min, max]), "empty" (a boolean); null
// where there is no answer. The shaping steps are listed in kfxHeightModelShaping.h.
//
// Printed: {"cellsX", "cellsY", "tilesX", "tilesY", "size": [x, y], "cellSize": [x, y], "origin": [x, y],
// "baseZ", "cachedRange": [min, max], "records": [1 or 2 a tile, in tile order], "heights": [[row 0], ...],
// "queries": [...]}.

#include "geometry/geVector3.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxHeightModelShaping.h"
#include "view3d/cmMeshModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace {

// Runs a height-model script step by step, or loads one stored block, and prints the resulting
// model as JSON. For a build, RunBuild splits the text into Step objects and feeds them to one
// Builder, which owns the current model and the growing list of answers. Builder::Run handles the
// steps that create or change the model, passes the rest to RunQuery, and that in turn offers what
// it does not know to kfxRunShapingStep. Both subcommands end in Describe, so their output has the
// same shape.
int RunHeightModel(const QStringList& args);
// Needs the declaration above, since RunHeightModel and its helpers in turn use this object to
// print the usage.
const kfxCommand s_heightModel("heightmodel", "heightmodel build DESC [--write OUT] | heightmodel dump FILE [--cells]",
                               RunHeightModel);

// JSON has no NaN or infinity, so a value that is not finite is printed as null.
QJsonValue Number(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

QJsonArray Pair(double a, double b)
{
    return QJsonArray{Number(a), Number(b)};
}

// Only reads the model. withHeights decides whether the heights are added, which gives one JSON
// value for each cell and so can be large.
QJsonObject Describe(const cmMeshModel& m, bool withHeights)
{
    QJsonObject out;
    out.insert(QStringLiteral("cellsX"), m.GetCellsX());
    out.insert(QStringLiteral("cellsY"), m.GetCellsY());
    out.insert(QStringLiteral("tilesX"), m.GetTilesX());
    out.insert(QStringLiteral("tilesY"), m.GetTilesY());
    out.insert(QStringLiteral("size"), Pair(m.GetSizeX(), m.GetSizeY()));
    out.insert(QStringLiteral("cellSize"), Pair(m.GetCellSizeX(), m.GetCellSizeY()));
    out.insert(QStringLiteral("origin"), Pair(m.GetOriginX(), m.GetOriginY()));
    out.insert(QStringLiteral("baseZ"), Number(m.GetBaseZ()));
    // These are the values the model currently holds; the "range" step asks GetZRange instead.
    out.insert(QStringLiteral("cachedRange"), Pair(m.GetCachedMinZ(), m.GetCachedMaxZ()));
    QJsonArray records;
    // A model without tiles gives an empty records array and no heights key.
    if (m.HasTiles()) {
        for (int ty = 0; ty < m.GetTilesY(); ++ty) {
            for (int tx = 0; tx < m.GetTilesX(); ++tx) {
                float z;
                // A constant tile counts 1 and another tile 2. Tiles go row by row, so with 3
                // tiles across, tile (1, 2) is entry 2 * 3 + 1 = 7. The value put in z is not
                // used.
                records.append(m.GetTile(tx, ty).IsConstant(z) ? 1 : 2);
            }
        }
    }
    out.insert(QStringLiteral("records"), records);
    if (withHeights && m.HasTiles()) {
        QJsonArray rows;
        // The outer array runs over iy, so a reader finds cell (ix, iy) at heights[iy][ix].
        for (int iy = 0; iy < m.GetCellsY(); ++iy) {
            QJsonArray row;
            for (int ix = 0; ix < m.GetCellsX(); ++ix)
                row.append(Number(m.GetHeight(ix, iy)));
            rows.append(row);
        }
        out.insert(QStringLiteral("heights"), rows);
    }
    return out;
}

// Reads a block file (length and block) into a new model; null with `error` set when it cannot be read.
std::unique_ptr<cmMeshModel> ReadBlockFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be opened: %2").arg(path, file.errorString());
        return nullptr;
    }
    const QByteArray data = file.readAll();
    auto model = std::make_unique<cmMeshModel>();
    // Archive and model errors arrive as exceptions; here they become an error text, and the
    // partly read model is freed on return.
    try {
        fwMemFile mem(data.constData(), size_t(data.size()));
        fwArchive ar(&mem, fwArchive::load);
        model->ReadFromArchive(ar);
    } catch (const std::exception& e) {
        error = QStringLiteral("\"%1\": %2").arg(path, QString::fromUtf8(e.what()));
        return nullptr;
    }
    return model;
}

// Stores the model into memory first, so that an exception while storing is reported before the
// output file is touched.
bool WriteBlockFile(cmMeshModel& m, const QString& path, QString& error)
{
    fwMemFile mem;
    try {
        fwArchive ar(&mem, fwArchive::store);
        m.WriteToArchive(ar);
        // Closed inside the try, so a failure while finishing the archive is reported too, and
        // before the bytes are taken.
        ar.Close();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    QSaveFile out(path); // the old file stays until the new one is complete
    if (!out.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, out.errorString());
        return false;
    }
    const std::vector<uint8_t>& bytes = mem.Data();
    // A short write counts as a failure. Returning without commit() discards the new data and
    // leaves an existing file in place.
    if (out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()) ||
        !out.commit()) {
        error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

// One step of a description: its words, and the numbers read from them.
class Step
{
public:
    // words must not be empty, because Name() reads the first one unchecked. line is the 1-based
    // line number used in error texts.
    Step(const QStringList& words, int line) : m_words(words), m_line(line) {}

    const QString& Name() const { return m_words[0]; }
    const QStringList& Words() const { return m_words; }
    // The step's name is not counted: "set 1 2 5.5" has Count() 3, Word(0) is "1" and Word(2) is
    // "5.5".
    int Count() const { return int(m_words.size()) - 1; }
    const QString& Word(int i) const { return m_words[i + 1]; }
    int Line() const { return m_line; }

    // The index is not checked here, so callers run NeedCount first. On failure v is 0 and error
    // names the line and the word.
    bool Double(int i, double& v, QString& error) const
    {
        bool ok = false;
        v = Word(i).toDouble(&ok);
        if (!ok)
            error = QStringLiteral("line %1: \"%2\" is not a number").arg(m_line).arg(Word(i));
        return ok;
    }
    // Refuses a fraction: "2.5" is an error and is not rounded.
    bool Int(int i, int& v, QString& error) const
    {
        bool ok = false;
        v = Word(i).toInt(&ok);
        if (!ok)
            error = QStringLiteral("line %1: \"%2\" is not a whole number").arg(m_line).arg(Word(i));
        return ok;
    }
    // Reads n values from index first on into out, which must have room for n. Stops at the first
    // bad word, when earlier entries of out are already written.
    bool Ints(int first, int n, int* out, QString& error) const
    {
        for (int i = 0; i < n; ++i) {
            if (!Int(first + i, out[i], error))
                return false;
        }
        return true;
    }

private:
    QStringList m_words;
    int m_line;
};

// Carries the state from step to step: the current model, null until a grid step succeeds in
// making one, and the answers so far. A new grid replaces the model but keeps the answers.
class Builder
{
public:
    explicit Builder(const QString& folder) : m_folder(folder) {}

    // Returns false with error set when the step cannot be carried out; the caller then stops, as
    // the builder does not undo anything.
    bool Run(const Step& s, QString& error);
    // The builder keeps ownership. A grid or extract step can replace the model, so a pointer
    // taken earlier must not be kept across Run.
    cmMeshModel* Model() const { return m_model.get(); }
    const QJsonArray& Queries() const { return m_queries; }

private:
    // Both bounds are inclusive. It stands first in the || chains because the number readers index
    // the words without a check of their own.
    bool NeedCount(const Step& s, int lo, int hi, QString& error) const
    {
        if (s.Count() >= lo && s.Count() <= hi)
            return true;
        error = QStringLiteral("line %1: \"%2\" takes %3 values").arg(s.Line()).arg(s.Name()).arg(lo);
        return false;
    }
    // Needs a model, which Run makes sure of before it reaches a step that calls this.
    bool NeedCell(const Step& s, int ix, int iy, QString& error) const
    {
        if (m_model->IsValidIndex(ix, iy))
            return true;
        error = QStringLiteral("line %1: cell (%2, %3) is outside the grid").arg(s.Line()).arg(ix).arg(iy);
        return false;
    }
    bool RunQuery(const Step& s, QString& error);

    // Folder of the description, against which relative file names in steps are resolved.
    QString m_folder;
    std::unique_ptr<cmMeshModel> m_model;
    QJsonArray m_queries;
};

bool Builder::Run(const Step& s, QString& error)
{
    const QString& n = s.Name();
    // Handled before the check for a model, since this is the step that creates one.
    if (n == QLatin1String("grid")) {
        int cells[2];
        double sx, sy;
        if (!NeedCount(s, 4, 4, error) || !s.Ints(0, 2, cells, error) || !s.Double(2, sx, error) ||
            !s.Double(3, sy, error))
            return false;
        // Checked before the constructor runs, so out-of-range counts never reach the allocation.
        if (cells[0] < 1 || cells[1] < 1 || cells[0] > 32767 || cells[1] > 32767) {
            error = QStringLiteral("line %1: cell counts run from 1 to 32767").arg(s.Line());
            return false;
        }
        m_model = std::make_unique<cmMeshModel>(cells[0], cells[1], sx, sy);
        // The constructor reports a failed allocation through missing tiles. By now the previous
        // model is already gone, so the build has to end here.
        if (!m_model->HasTiles()) {
            error = QStringLiteral("line %1: the grid cannot be allocated").arg(s.Line());
            return false;
        }
        return true;
    }
    if (!m_model) {
        error = QStringLiteral("line %1: \"%2\" before any grid").arg(s.Line()).arg(n);
        return false;
    }
    cmMeshModel& m = *m_model;
    double v[3];
    if (n == QLatin1String("offset")) {
        if (!NeedCount(s, 3, 3, error) || !s.Double(0, v[0], error) || !s.Double(1, v[1], error) ||
            !s.Double(2, v[2], error))
            return false;
        m.SetOffset(v[0], v[1], v[2]);
        return true;
    }
    if (n == QLatin1String("set")) {
        int c[2];
        // NeedCell comes last because c holds nothing until Ints has succeeded. A cell outside the
        // grid is an error here, whereas the height query answers null.
        if (!NeedCount(s, 3, 3, error) || !s.Ints(0, 2, c, error) || !s.Double(2, v[0], error) ||
            !NeedCell(s, c[0], c[1], error))
            return false;
        m.SetHeight(c[0], c[1], float(v[0]));
        return true;
    }
    if (n == QLatin1String("block")) {
        int c[4];
        if (!NeedCount(s, 5, 5, error) || !s.Ints(0, 4, c, error) || !s.Double(4, v[0], error) ||
            !NeedCell(s, c[0], c[1], error) || !NeedCell(s, c[2], c[3], error))
            return false;
        // The corners may come in either order: "block 4 2 1 3 7" sets ix 1 to 4 and iy 2 to 3, 8
        // cells in all. With both corners inside the grid, every cell between them is inside too.
        for (int iy = std::min(c[1], c[3]); iy <= std::max(c[1], c[3]); ++iy)
            for (int ix = std::min(c[0], c[2]); ix <= std::max(c[0], c[2]); ++ix)
                m.SetHeight(ix, iy, float(v[0]));
        return true;
    }
    if (n == QLatin1String("fill")) {
        if (!NeedCount(s, 1, 2, error) || !s.Double(0, v[0], error))
            return false;
        // A second value can only be the word compact, so the count alone serves as the flag
        // passed to Fill below.
        if (s.Count() == 2 && s.Word(1) != QLatin1String("compact")) {
            error = QStringLiteral("line %1: \"fill Z [compact]\"").arg(s.Line());
            return false;
        }
        m.Fill(float(v[0]), s.Count() == 2);
        return true;
    }
    if (n == QLatin1String("add") || n == QLatin1String("scale") || n == QLatin1String("replace-unset")) {
        if (!NeedCount(s, 1, 1, error) || !s.Double(0, v[0], error))
            return false;
        if (n == QLatin1String("add"))
            m.AddHeight(float(v[0]));
        else if (n == QLatin1String("scale"))
            m.ScaleHeights(float(v[0]));
        else
            m.ReplaceUnset(float(v[0]));
        return true;
    }
    return RunQuery(s, error);
}

// The result says whether the step could be run, not whether it found an answer: a query without
// one appends null or false and still returns true. That keeps the answers in step with the
// queries in the script.
bool Builder::RunQuery(const Step& s, QString& error)
{
    cmMeshModel& m = *m_model;
    const QString& n = s.Name();
    int c[4];
    if (n == QLatin1String("combine")) {
        int mode;
        if (!NeedCount(s, 2, 2, error) || !s.Int(0, mode, error))
            return false;
        // An absolute name is kept as it is. An unreadable file ends the build instead of adding
        // an answer.
        const QString path = QDir(m_folder).absoluteFilePath(s.Word(1));
        std::unique_ptr<cmMeshModel> other = ReadBlockFile(path, error);
        if (!other)
            return false;
        m_queries.append(m.Combine(other.get(), mode));
        return true;
    }
    if (n == QLatin1String("extract") || n == QLatin1String("crop")) {
        if (!NeedCount(s, 4, 4, error) || !s.Ints(0, 4, c, error))
            return false;
        // CropToCells works on the current model, while ExtractCells hands back a separate one
        // that must then be adopted.
        if (n == QLatin1String("crop")) {
            m_queries.append(m.CropToCells(c[0], c[1], c[2], c[3]));
            return true;
        }
        std::unique_ptr<cmMeshModel> block = m.ExtractCells(c[0], c[1], c[2], c[3]);
        m_queries.append(bool(block));
        // When nothing is extracted the old model stays. The move destroys the model that m refers
        // to, so m must not be used after it.
        if (block)
            m_model = std::move(block);
        return true;
    }
    if (n == QLatin1String("height") || n == QLatin1String("normal")) {
        if (!NeedCount(s, 2, 2, error) || !s.Ints(0, 2, c, error))
            return false;
        if (n == QLatin1String("height")) {
            // The index is tested first, so GetHeight is not called for a cell outside the grid.
            m_queries.append(m.IsValidIndex(c[0], c[1]) ? Number(m.GetHeight(c[0], c[1])) : QJsonValue());
            return true;
        }
        geVector3 normal;
        if (m.GetNormalAt(c[0], c[1], normal, true))
            m_queries.append(QJsonArray{Number(normal.x), Number(normal.y), Number(normal.z)});
        else
            m_queries.append(QJsonValue());
        return true;
    }
    if (n == QLatin1String("at")) {
        double x, y;
        if (!NeedCount(s, 2, 2, error) || !s.Double(0, x, error) || !s.Double(1, y, error))
            return false;
        m_queries.append(Number(m.GetHeightAt(x, y)));
        return true;
    }
    if (n == QLatin1String("range") || n == QLatin1String("range-cells")) {
        float lo, hi;
        bool ok;
        if (n == QLatin1String("range")) {
            if (!NeedCount(s, 0, 0, error))
                return false;
            ok = m.GetZRange(lo, hi);
        } else {
            if (!NeedCount(s, 4, 4, error) || !s.Ints(0, 4, c, error))
                return false;
            // The words come in the order left, bottom, right, top, which is why bottom takes c[1]
            // and top c[3].
            cmCellRect r;
            r.left = c[0];
            r.bottom = c[1];
            r.right = c[2];
            r.top = c[3];
            ok = m.GetZRangeInCells(lo, hi, r);
        }
        // lo and hi are read only when ok is true; they have no starting value of their own.
        m_queries.append(ok ? QJsonValue(Pair(lo, hi)) : QJsonValue());
        return true;
    }
    if (n == QLatin1String("empty")) {
        if (!NeedCount(s, 0, 0, error))
            return false;
        m_queries.append(m.IsEmpty());
        return true;
    }
    // Gets the owning pointer itself rather than m, together with the answers and the error text.
    // The unknown result leads to the error below; done means success, and another result is
    // passed on as a failure.
    const kfxShapingStep shaped = kfxRunShapingStep(m_model, s.Words(), s.Line(), m_folder, m_queries, error);
    if (shaped != kfxShapingStep::unknown)
        return shaped == kfxShapingStep::done;
    error = QStringLiteral("line %1: unknown step \"%2\"").arg(s.Line()).arg(n);
    return false;
}

int RunBuild(const QStringList& args)
{
    QString desc;
    QString out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // A second --write, or one with no word after it, falls through to the usage error,
        // because a word starting with a dash is not taken as DESC either.
        if (args[i] == QLatin1String("--write") && out.isEmpty() && i + 1 < args.size())
            out = args[++i];
        else if (desc.isEmpty() && !args[i].startsWith(u'-'))
            desc = args[i];
        else
            return kfxUsageError(s_heightModel);
    }
    if (desc.isEmpty())
        return kfxUsageError(s_heightModel);
    QFile file(desc);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return kfxFail(QStringLiteral("\"%1\" cannot be opened: %2").arg(desc, file.errorString()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');

    Builder builder(QFileInfo(desc).absolutePath());
    QString error;
    // Steps run in file order and the first failure ends the command. The output is written after
    // the loop, so a failed script leaves OUT untouched.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString text = lines[i];
        // Cuts a comment anywhere in the line: "set 1 2 5 # peak" leaves four words. A line left
        // without words is skipped but still counted, so error texts match the file.
        const qsizetype hash = text.indexOf(u'#');
        if (hash >= 0)
            text.truncate(hash);
        static const QRegularExpression space(QStringLiteral("\\s+"));
        const QStringList words = text.split(space, Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (!builder.Run(Step(words, int(i) + 1), error))
            return kfxFail(error);
    }
    // A description with nothing but comments and blank lines gets here without a model.
    if (!builder.Model())
        return kfxFail(QStringLiteral("\"%1\" makes no grid").arg(desc));
    // Written before the result is printed, so a failed write is reported in place of the JSON.
    if (!out.isEmpty() && !WriteBlockFile(*builder.Model(), out, error))
        return kfxFail(error);
    QJsonObject result = Describe(*builder.Model(), true);
    result.insert(QStringLiteral("queries"), builder.Queries());
    return kfxPrintJson(QJsonDocument(result));
}

int RunDump(const QStringList& args)
{
    QString path;
    bool cells = false;
    // The option and the path may come in either order; a repeated option, a second path or an
    // unknown option gives the usage error.
    for (const QString& a : args) {
        if (a == QLatin1String("--cells") && !cells)
            cells = true;
        else if (path.isEmpty() && !a.startsWith(u'-'))
            path = a;
        else
            return kfxUsageError(s_heightModel);
    }
    if (path.isEmpty())
        return kfxUsageError(s_heightModel);
    QString error;
    std::unique_ptr<cmMeshModel> model = ReadBlockFile(path, error);
    if (!model)
        return kfxFail(error);
    QJsonObject result = Describe(*model, cells);
    // No steps were run, so the list is empty; the key is there to match the output of build.
    result.insert(QStringLiteral("queries"), QJsonArray());
    return kfxPrintJson(QJsonDocument(result));
}

int RunHeightModel(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_heightModel);
    // mid(1) drops the subcommand word, so both functions see just their own arguments.
    if (args[0] == QLatin1String("build"))
        return RunBuild(args.mid(1));
    if (args[0] == QLatin1String("dump"))
        return RunDump(args.mid(1));
    return kfxUsageError(s_heightModel);
}

} // namespace
