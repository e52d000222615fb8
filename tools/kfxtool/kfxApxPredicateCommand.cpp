// kfxtool apx-predicate: the geometric predicates of the curve approximation library, one query a line.
//
//   apx-predicate FILE   each line "OP NUMBERS..."; points are two numbers, flags 0 or 1; a circular arc is
//                        C S E CCW, an elliptic arc O U MAJOR MINOR S E CCW. Prints {"results":[...]}.

#include "engines/powerapx/src/ApxPredicates.h"
#include "tools/kfxtool/kfxApxJson.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonDocument>

#include <functional>
#include <map>

namespace {

// Needed before s_predicate, which stores the function, while the function in turn passes
// s_predicate to the usage error.
int RunPredicate(const QStringList& args);
const kfxCommand s_predicate("apx-predicate", "apx-predicate FILE", RunPredicate);

using apx::Point;

// A cursor over the numbers of one line. Each call consumes what it reads, so the order of calls
// in an operation is the order of the numbers in the file. There is no bounds check: RunPredicate
// compares the count with Op::count before it runs anything.
struct Reader
{
    // Only a reference, so the vector must outlive the reader.
    const std::vector<double>& v;
    size_t i = 0;
    double Num() { return v[i++]; }
    Point Pt()
    {
        // Reading x in its own statement fixes the order of the two numbers.
        const double x = Num();
        return {x, Num()};
    }
    // Anything other than 0 counts as set, so 2 is accepted like 1.
    bool Flag() { return Num() != 0.0; }
    // Consumes 7 numbers: three points and a flag.
    apx::CircularArc Arc()
    {
        apx::CircularArc a;
        a.c = Pt();
        a.s = Pt();
        a.e = Pt();
        a.ccw = Flag();
        return a;
    }
    // Consumes 11 numbers: centre, axis, the two lengths, start, end and flag, which is 2 + 2 + 1
    // + 1 + 2 + 2 + 1.
    apx::EllipticArc Ell()
    {
        apx::EllipticArc a;
        a.o = Pt();
        a.axis = Pt();
        a.major = Num();
        a.minor = Num();
        a.s = Pt();
        a.e = Pt();
        a.ccw = Flag();
        return a;
    }
};

// The count must equal what `run` consumes; if one changes, the other has to follow, or the reader
// runs past the end or leaves numbers unused.
struct Op
{
    size_t count; // numbers the operation takes (0: 3 to 5 for solve)
    std::function<QJsonValue(Reader&)> run;
};

// The table is built on the first call and lives until the program ends, so iterators into it stay
// valid between calls.
const std::map<QString, Op>& Ops()
{
    static const std::map<QString, Op> ops = {
        {QStringLiteral("orient"),
         {7,
          [](Reader& r) {
              // Declarators in one declaration are initialised from left to right, so a, b and c
              // take the numbers in file order. Reader calls side by side in an argument list
              // would have no such guarantee, which is why at most one is left in each call below.
              const Point a = r.Pt(), b = r.Pt(), c = r.Pt();
              return QJsonValue(apx::Orient(a, b, c, r.Num()));
          }}},
        {QStringLiteral("intersect-lines"),
         {8,
          [](Reader& r) {
              const Point p = r.Pt(), u = r.Pt(), q = r.Pt(), v = r.Pt();
              Point out;
              const int status = apx::IntersectLines(p, u, q, v, out);
              QJsonObject o;
              o.insert(QStringLiteral("status"), status);
              // The point has a value only for status 1; for any other status null is printed
              // instead of the untouched `out`.
              o.insert(QStringLiteral("point"), status == 1 ? QJsonValue(kfxApxPoint(out)) : QJsonValue());
              return QJsonValue(o);
          }}},
        {QStringLiteral("within-slab"),
         {6,
          [](Reader& r) {
              const Point a = r.Pt(), b = r.Pt(), p = r.Pt();
              return QJsonValue(apx::WithinSlab(a, b, p));
          }}},
        {QStringLiteral("segments-cross"),
         {8,
          [](Reader& r) {
              const Point a = r.Pt(), b = r.Pt(), c = r.Pt(), d = r.Pt();
              return QJsonValue(apx::SegmentsCross(a, b, c, d));
          }}},
        {QStringLiteral("in-sector"),
         {10,
          [](Reader& r) {
              const Point p = r.Pt(), c = r.Pt(), a = r.Pt(), b = r.Pt();
              // The first flag is read in its own statement, because two Flag() calls among the
              // arguments could run in either order and swap the flags.
              const bool ccw = r.Flag();
              return QJsonValue(apx::InSector(p, c, a, b, ccw, r.Flag()));
          }}},
        {QStringLiteral("arc-negligible"),
         {7,
          [](Reader& r) {
              const Point c = r.Pt(), q = r.Pt(), rr = r.Pt();
              return QJsonValue(apx::ArcIsNegligible(c, q, rr, r.Flag()));
          }}},
        {QStringLiteral("line-meets-arc"),
         {11,
          [](Reader& r) {
              const Point l0 = r.Pt(), u = r.Pt();
              const apx::CircularArc arc = r.Arc();
              // Two places are enough, as a line meets a circle at most twice; only the first n
              // are printed.
              double params[2];
              Point points[2];
              const int n = apx::LineMeetsArc(l0, u, arc, params, points);
              QJsonArray ps, pts;
              for (int i = 0; i < n; ++i) {
                  ps.append(params[i]);
                  pts.append(kfxApxPoint(points[i]));
              }
              QJsonObject o;
              o.insert(QStringLiteral("count"), n);
              o.insert(QStringLiteral("params"), ps);
              o.insert(QStringLiteral("points"), pts);
              return QJsonValue(o);
          }}},
        {QStringLiteral("segment-crosses-arc"),
         {11,
          [](Reader& r) {
              const Point a = r.Pt(), b = r.Pt();
              return QJsonValue(apx::SegmentCrossesArc(a, b, r.Arc()));
          }}},
        {QStringLiteral("arcs-cross"),
         {14,
          [](Reader& r) {
              const apx::CircularArc a = r.Arc();
              return QJsonValue(apx::ArcsCross(a, r.Arc()));
          }}},
        {QStringLiteral("segment-crosses-ellipse"),
         {15,
          [](Reader& r) {
              const Point p = r.Pt(), q = r.Pt();
              return QJsonValue(apx::SegmentCrossesEllipseArc(p, q, r.Ell()));
          }}},
        {QStringLiteral("ellipse-distance"),
         {17,
          [](Reader& r) {
              // Ell() cannot be used here, because the line gives each end point followed at once
              // by its tangent: P, O, U, MAJOR, MINOR, S, T0, E, T1, CCW. That makes 2 + 2 + 2 + 1
              // + 1 + 2 + 2 + 2 + 2 + 1 = 17 numbers.
              const Point p = r.Pt();
              apx::EllipticArc a;
              a.o = r.Pt();
              a.axis = r.Pt();
              a.major = r.Num();
              a.minor = r.Num();
              a.s = r.Pt();
              const Point t0 = r.Pt();
              a.e = r.Pt();
              const Point t1 = r.Pt();
              a.ccw = r.Flag();
              return QJsonValue(apx::EllipseArcSignedDistance(p, a, t0, t1));
          }}},
        {QStringLiteral("solve"),
         {0,
          [](Reader& r) {
              // Room for the four real roots that a quartic can have at most.
              double roots[4];
              int n = 0;
              // The number of coefficients chooses the solver, so the vector is read directly and
              // the cursor stays unused. Three mean quadratic, four cubic, and the final branch
              // relies on there being five, which the 3 to 5 check in RunPredicate ensures.
              const auto& v = r.v;
              if (v.size() == 3)
                  n = apx::SolveQuadratic(v[0], v[1], v[2], roots);
              else if (v.size() == 4)
                  n = apx::SolveCubic(v[0], v[1], v[2], v[3], roots);
              else
                  n = apx::SolveQuartic(v[0], v[1], v[2], v[3], v[4], roots);
              QJsonArray rs;
              for (int i = 0; i < n; ++i)
                  rs.append(roots[i]);
              QJsonObject o;
              o.insert(QStringLiteral("count"), n);
              o.insert(QStringLiteral("roots"), rs);
              return QJsonValue(o);
          }}},
    };
    return ops;
}

int RunPredicate(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_predicate);
    std::vector<std::pair<int, QString>> lines;
    QString error;
    if (!kfxApxCaseLines(args[0], lines, error))
        return kfxFail(error);
    QJsonArray results;
    // The first bad line ends the command with its message; the results gathered so far are not
    // printed, because output happens once at the end.
    for (const auto& [number, line] : lines) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // words[0] exists because kfxApxCaseLines drops empty lines. Only spaces separate words,
        // so a tab between two numbers makes them one bad word.
        const auto it = Ops().find(words[0]);
        if (it == Ops().end())
            return kfxFail(QStringLiteral("line %1: unknown operation \"%2\"").arg(number).arg(words[0]));
        std::vector<double> numbers;
        if (!kfxApxNumbers(words, 1, numbers, error))
            return kfxFail(QStringLiteral("line %1: %2").arg(number).arg(error));
        // A count of 0 marks the operation with a variable number of arguments and is tested
        // first; any other count must match exactly, so surplus numbers are refused as well as
        // missing ones.
        const size_t want = it->second.count;
        if ((want == 0 && (numbers.size() < 3 || numbers.size() > 5)) || (want != 0 && numbers.size() != want))
            return kfxFail(QStringLiteral("line %1: %2 takes %3 numbers, not %4")
                               .arg(number)
                               .arg(words[0])
                               .arg(want == 0 ? QStringLiteral("3 to 5") : QString::number(want))
                               .arg(numbers.size()));
        // Each line gets a new reader whose cursor starts at 0. Results are appended in line
        // order, so the nth result answers the nth query, with comments and blank lines not
        // counted.
        Reader reader{numbers};
        results.append(it->second.run(reader));
    }
    QJsonObject root;
    root.insert(QStringLiteral("results"), results);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
