// 3x3 and 4x4 matrices: the standard transforms, products and the Gauss-Jordan inverse.
#include "geometry/geFunctions.h"
#include "util/utMessageSink.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// The parameter is a reference to an array of exactly nine doubles, so a test can pass a braced
// list written row by row. A longer list does not compile, but a shorter one does and leaves the
// missing elements zero.
geMatrix3 Rows3(const double (&e)[9])
{
    return geMatrix3(geVector3(e[0], e[1], e[2]), geVector3(e[3], e[4], e[5]), geVector3(e[6], e[7], e[8]));
}

geMatrix4 Rows4(const double (&e)[16])
{
    // The flag false makes the constructor read the array row by row. With true it would take the
    // same array as columns, and every asymmetric matrix in these tests would come out transposed.
    return geMatrix4(e, false);
}

// The size n appears in no parameter, so it cannot be deduced and each call has to name both
// template arguments. The tolerance is absolute and applies to each element; 0.0 demands an exact
// identity, and a NaN element fails at any tolerance.
template <class M, int n> void ExpectIdentity(const M& m, double tol, const std::string& what)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(m[i][j], i == j ? 1.0 : 0.0, tol) << what << " element " << i << "," << j;
}

// Elements are compared with ==, so 0.0 and -0.0 count as equal while a NaN never matches, not
// even itself. Use it only where the arithmetic has no rounding, as with small integers or
// permutations.
template <class M, int n> void ExpectEqualExactly(const M& a, const M& b)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(a[i][j], b[i][j]) << "element " << i << "," << j;
}

TEST(geMatrix3, DefaultIsInvalid)
{
    const geMatrix3 m;
    for (int i = 0; i < 3; ++i) {
        // IsInvalid on a 3D vector looks at x alone, so the separate check of z is what shows that
        // the default fills more than the first column.
        EXPECT_TRUE(m[i].IsInvalid());
        EXPECT_EQ(m[i].z, DBL_MAX);
    }
}

TEST(geMatrix3, StandardTransforms)
{
    EXPECT_TRUE(IdentityMatrix2D().IsIdentity(0.0));

    struct Case
    {
        const char* what;
        geMatrix3 m;
        gePoint2 in, out;
    };
    // Scaling about a centre c maps p to c + s * (p - c): (2, 2) about (1, 1) by 2 gives 1 + 2 * 1
    // = 3 on both axes. Rotation angles are in degrees, positive anticlockwise: (2, 1) is offset
    // (1, 0) from the centre (1, 1), which a quarter turn makes (0, 1), hence (1, 2).
    const Case cases[] = {
        {"translation", TranslationMatrix2D(geVector2(3, -2)), {1, 1}, {4, -1}},
        {"scaling", ScalingMatrix2D(geVector2(2, 3)), {1, 3}, {2, 9}},
        {"scaling about (1, 1)", ScalingMatrix2D(gePoint2(1, 1), geVector2(2, 2)), {2, 2}, {3, 3}},
        {"scaling about (1, 1) keeps the centre", ScalingMatrix2D(gePoint2(1, 1), geVector2(5, -3)), {1, 1}, {1, 1}},
        {"rotation 90 about (1, 1)", RotationMatrix2D(gePoint2(1, 1), 90.0), {2, 1}, {1, 2}},
        {"rotation 180 about (1, 1)", RotationMatrix2D(gePoint2(1, 1), 180.0), {3, 1}, {-1, 1}},
        {"rotation -90 about the origin", RotationMatrix2D(gePoint2(0, 0), -90.0), {0, 1}, {1, 0}},
        {"rotation 45 about (2, 0)",
         RotationMatrix2D(gePoint2(2, 0), 45.0),
         {3, 0},
         {2 + std::sqrt(0.5), std::sqrt(0.5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const gePoint2 p = c.m * c.in;
        // The tolerance is needed for the rotations: the cosine of 90 degrees, computed from a
        // rounded pi, is a tiny nonzero number instead of 0.
        EXPECT_NEAR(p.x, c.out.x, 1e-14);
        EXPECT_NEAR(p.y, c.out.y, 1e-14);
    }

    // A rotation by 0 is exactly the identity; the rows of a rotation are as stated.
    EXPECT_TRUE(RotationMatrix2D(gePoint2(5, 7), 0.0).IsIdentity(0.0));
    // The centre (1, 2) affects only the translation elements r[0].z and r[1].z, which are not
    // compared here; the other elements depend on the angle alone.
    const geMatrix3 r = RotationMatrix2D(gePoint2(1, 2), 30.0);
    // The elements are compared exactly below, so this conversion to radians must round to the
    // same double as the one in RotationMatrix2D. Reordering the multiplication and division on
    // either side could change the last bit and fail the test.
    const double a = 30.0 * 3.141592653589793 / 180.0;
    EXPECT_EQ(r[0].x, std::cos(a));
    EXPECT_EQ(r[0].y, -std::sin(a));
    EXPECT_EQ(r[1].x, std::sin(a));
    EXPECT_EQ(r[2].x, 0.0);
    EXPECT_EQ(r[2].z, 1.0);
}

TEST(geMatrix3, ProductAppliesTheRightOperandFirst)
{
    const geMatrix3 t = TranslationMatrix2D(geVector2(1, 0));
    const geMatrix3 s = ScalingMatrix2D(geVector2(2, 2));
    const gePoint2 ts = (t * s) * gePoint2(1, 1);
    EXPECT_EQ(ts.x, 3.0); // scaled to (2, 2), then moved
    EXPECT_EQ(ts.y, 2.0);
    const gePoint2 st = (s * t) * gePoint2(1, 1);
    EXPECT_EQ(st.x, 4.0); // moved to (2, 1), then scaled
    EXPECT_EQ(st.y, 2.0);

    // All elements are small integers, so the products are exact and can be compared without a
    // tolerance. The first element is 1*2 + 2*1 + 3*0 = 4, the last 7*1 + 8*0 + 10*4 = 47.
    const geMatrix3 a = Rows3({1, 2, 3, 4, 5, 6, 7, 8, 10});
    const geMatrix3 b = Rows3({2, 0, 1, 1, 3, 0, 0, 1, 4});
    const geMatrix3 p = a * b;
    const geMatrix3 expected = Rows3({4, 9, 13, 13, 21, 28, 22, 34, 47});
    ExpectEqualExactly<geMatrix3, 3>(p, expected);

    // Sum and difference work element by element: sum[2].z is 10 + 4 and diff[1].y is 5 - 3.
    const geMatrix3 sum = a + b;
    const geMatrix3 diff = a - b;
    EXPECT_EQ(sum[2].z, 14.0);
    EXPECT_EQ(sum[0].y, 2.0);
    EXPECT_EQ(diff[1].y, 2.0);
    EXPECT_EQ(diff[2].x, 7.0);
}

TEST(geMatrix3, PointAndVectorForms)
{
    // The last row is deliberately not (0, 0, 1). For the point (1, 1) it gives 1 + 2 + 3 = 6 as
    // homogeneous component, so each form of the product shows whether it ignores, returns or
    // divides by it.
    const geMatrix3 m = Rows3({1, 2, 3, 4, 5, 6, 1, 2, 3});
    // gePoint2: affine, last row unused.
    const gePoint2 p2 = m * gePoint2(1, 1);
    EXPECT_EQ(p2.x, 6.0);
    EXPECT_EQ(p2.y, 15.0);
    // gePoint3: z is not read; the result's z is the homogeneous component.
    for (double z : {99.0, -5.0, 0.0, DBL_MAX}) {
        // The values of z include DBL_MAX so that even a slight use of z in the product would
        // disturb the expected 6 and 15.
        const gePoint3 p3 = m * gePoint3(1, 1, z);
        EXPECT_EQ(p3.x, 6.0);
        EXPECT_EQ(p3.y, 15.0);
        EXPECT_EQ(p3.z, 6.0) << z;
    }
    // An affine matrix gives z = 1.
    EXPECT_EQ((TranslationMatrix2D(geVector2(4, 4)) * gePoint3(1, 2, 7)).z, 1.0);
    // geVector2: divided by the homogeneous component.
    const geVector2 v = m * geVector2(1, 1);
    // The undivided result is (6, 15) with homogeneous component 6, so the vector becomes 6/6 = 1
    // and 15/6 = 2.5.
    EXPECT_EQ(v.x, 1.0);
    EXPECT_EQ(v.y, 2.5);
}

TEST(geMatrix3, IsIdentity)
{
    struct Case
    {
        int i, j;
        double delta, tol;
        bool expected;
    };
    // The tolerance is inclusive: a deviation of 0.5 passes at 0.5 and fails at 0.4999. The sign
    // of the deviation does not matter. A NaN has to fail even at 1e9, so the comparison must be
    // written in a form that a NaN cannot pass.
    const Case cases[] = {
        {0, 0, 0.0, 0.0, true},
        {1, 1, 0.5, 0.5, true},
        {1, 1, 0.5, 0.4999, false},
        {0, 2, -0.25, 0.25, true},
        {2, 0, 0.25, 0.1, false},
        {2, 2, -1.0, 0.5, false},
        {0, 1, std::numeric_limits<double>::quiet_NaN(), 1e9, false},
    };
    for (const Case& c : cases) {
        geMatrix3 m = IdentityMatrix2D();
        // The delta is added to the identity, so on the diagonal it is the deviation from 1: the
        // case 2,2 with -1.0 leaves a zero there.
        m[c.i][c.j] += c.delta;
        EXPECT_EQ(m.IsIdentity(c.tol), c.expected) << c.i << "," << c.j << " delta " << c.delta;
    }
    EXPECT_FALSE(geMatrix3().IsIdentity(1.0));
}

// Fixture for the inversion tests, which check the reported messages as well as the numbers. Tests
// that expect success end with ExpectNoMessage, and each expected failure is followed by
// ExpectGeometryError.
class geMatrixInvert : public ::testing::Test
{
protected:
    // The sink has to be declared before the scope that holds its address. Members are built in
    // this order and destroyed in reverse, so the sink outlives the scope.
    utRecordingMessageSink sink;
    utScopedMessageSink scope{&sink};

    void ExpectNoMessage() { EXPECT_TRUE(sink.messages.empty()); }
    void ExpectGeometryError()
    {
        // ASSERT stops only this helper, not the calling test. It is needed here because the next
        // lines read messages[0], which does not exist if nothing was reported.
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("Geometry Error"));
        EXPECT_TRUE(sink.messages[0].plain);
        // Emptying the list lets the next failure in a loop be counted from zero again; otherwise
        // the second case would find two messages.
        sink.messages.clear();
    }
};

TEST_F(geMatrixInvert, RowExchangeMatrixInvertsToItself)
{
    // The top left element is zero, so elimination cannot start without exchanging rows. Only
    // zeros and ones occur, which is why the results can be compared exactly.
    const geMatrix3 swap = Rows3({0, 1, 0, 1, 0, 0, 0, 0, 1});
    geMatrix3 inv;
    ASSERT_TRUE(swap.Invert(inv));
    ExpectEqualExactly<geMatrix3, 3>(inv, swap);

    // A cyclic permutation inverts to its transpose.
    const geMatrix3 cycle = Rows3({0, 0, 1, 1, 0, 0, 0, 1, 0});
    ASSERT_TRUE(cycle.Invert(inv));
    ExpectEqualExactly<geMatrix3, 3>(inv, Rows3({0, 1, 0, 0, 0, 1, 1, 0, 0}));

    // This matrix exchanges rows 1 and 3. The first column is already in order, so the zero pivot
    // turns up only at the second step of the elimination.
    const geMatrix4 swap4 = Rows4({1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0});
    geMatrix4 inv4;
    ASSERT_TRUE(swap4.Invert(inv4));
    ExpectEqualExactly<geMatrix4, 4>(inv4, swap4);
    ExpectNoMessage();
}

TEST_F(geMatrixInvert, TransformsInvertToTheirReverse)
{
    // The rightmost factor acts first: scale about (1, 2), then rotate about (4, 5), then
    // translate. The inverse has to undo all three together.
    const geMatrix3 m = TranslationMatrix2D(geVector2(12.5, -3)) * RotationMatrix2D(gePoint2(4, 5), 37.0) *
                        ScalingMatrix2D(gePoint2(1, 2), geVector2(25.4, 25.4));
    geMatrix3 inv;
    ASSERT_TRUE(m.Invert(inv));
    const gePoint2 p(7.25, -1.5);
    const gePoint2 back = inv * (m * p);
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    // The inverse of an affine matrix is affine.
    EXPECT_NEAR(inv[2].x, 0.0, 1e-15);
    EXPECT_NEAR(inv[2].y, 0.0, 1e-15);
    EXPECT_NEAR(inv[2].z, 1.0, 1e-15);

    const geMatrix4 t = TranslationMatrix3D(geVector3(1, 2, 3)) * ScalingMatrix3D(geVector3(2, 4, 0.5));
    geMatrix4 inv4;
    ASSERT_TRUE(t.Invert(inv4));
    // The matrix scales and then translates, so the inverse subtracts first: (5 - 1) / 2, (10 - 2)
    // / 4 and (4 - 3) / 0.5 all give 2.
    const gePoint3 q = inv4 * gePoint3(5, 10, 4);
    EXPECT_DOUBLE_EQ(q.x, 2.0);
    EXPECT_DOUBLE_EQ(q.y, 2.0);
    EXPECT_DOUBLE_EQ(q.z, 2.0);
    ExpectNoMessage();
}

TEST_F(geMatrixInvert, RandomWellConditionedMatrices)
{
    // The fixed seed makes every run draw the same numbers with a given standard library. The
    // distributions are not specified bit by bit, so another library may test other matrices.
    std::mt19937 gen(20240611);
    std::uniform_real_distribution<double> element(-1.0, 1.0);
    std::uniform_real_distribution<double> scale(-6.0, 6.0);
    for (int k = 0; k < 300; ++k) {
        // Diagonally dominant, so well conditioned, at scales from 1e-6 to 1e6.
        const double s = std::pow(10.0, scale(gen));
        geMatrix3 a;
        // Before scaling, a diagonal element is at least 3 in size and the two others in its row
        // add up to at most 2. The diagonal's sign alternates with k, so pivots of both signs are
        // covered.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] = s * (element(gen) + (i == j ? (k % 2 ? 4.0 : -4.0) : 0.0));
        geMatrix3 inv;
        ASSERT_TRUE(a.Invert(inv)) << k;
        // The inverse is checked from both sides, since rounding errors differ between the two
        // products.
        ExpectIdentity<geMatrix3, 3>(a * inv, 1e-12, "A inv(A)");
        ExpectIdentity<geMatrix3, 3>(inv * a, 1e-12, "inv(A) A");

        geMatrix4 b;
        // Here the diagonal is at least 4 while the other three elements of a row sum to at most
        // 3, so the 4x4 matrix is dominant too.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                b[i][j] = s * (element(gen) + (i == j ? 5.0 : 0.0));
        // Shuffle the rows so that pivoting has to exchange them.
        swap(b[0], b[3]);
        // The two exchanges together reverse the order of the rows, which moves the large elements
        // onto the other diagonal.
        swap(b[1], b[2]);
        geMatrix4 inv4;
        ASSERT_TRUE(b.Invert(inv4)) << k;
        ExpectIdentity<geMatrix4, 4>(b * inv4, 1e-12, "B inv(B)");
        ExpectIdentity<geMatrix4, 4>(inv4 * b, 1e-12, "inv(B) B");
    }
    ExpectNoMessage();
}

// The determinant is 1e-20 * 2e-20 * 4e-20 = 8e-60, so a fixed limit on the determinant or the
// pivots would reject this matrix although it is a plain scaling.
TEST_F(geMatrixInvert, TinyButRegularMatrixInverts)
{
    // The singularity test is relative to the matrix's own size.
    const geMatrix3 tiny = Rows3({1e-20, 0, 0, 0, 2e-20, 0, 0, 0, 4e-20});
    geMatrix3 inv;
    ASSERT_TRUE(tiny.Invert(inv));
    // The inverse holds the reciprocals, for example 1 / 2e-20 = 5e19. The inputs are not exact in
    // binary, so a few units in the last place are allowed.
    EXPECT_DOUBLE_EQ(inv[0].x, 1e20);
    EXPECT_DOUBLE_EQ(inv[1].y, 5e19);
    EXPECT_DOUBLE_EQ(inv[2].z, 2.5e19);
    ExpectNoMessage();
}

TEST_F(geMatrixInvert, SingularMatricesFail)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        geMatrix3 m;
    };
    // In the rank two case the last row is twice the second minus the first. With nearly equal
    // rows, subtracting the first leaves a pivot of about 1e-14. The 1e-13 case has an exact
    // inverse on paper but is refused because the element is tiny beside the 1s, whereas a matrix
    // that is tiny throughout is accepted.
    const Case cases[] = {
        {"zero first column", Rows3({0, 1, 2, 0, 3, 4, 0, 5, 6})},
        {"zero matrix", Rows3({0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"rank two", Rows3({1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"two equal rows", Rows3({2, 3, 4, 1, 1, 1, 2, 3, 4})},
        {"nearly equal rows", Rows3({1, 1, 0, 1, 1 + 1e-14, 0, 0, 0, 1})},
        {"a scale of zero", ScalingMatrix2D(geVector2(1, 0))},
        {"a scale of 1e-13 beside a translation of 1", Rows3({1e-13, 0, 1, 0, 1, 0, 0, 0, 1})},
        {"a NaN element", Rows3({1, 0, 0, 0, nan, 0, 0, 0, 1})},
        {"an infinite element", Rows3({1, 0, inf, 0, 1, 0, 0, 0, 1})},
        {"the invalid matrix", geMatrix3()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        geMatrix3 result = IdentityMatrix2D();
        // The marker 42 makes the result differ from the identity, so a failing call that had
        // reset it to the identity would be noticed too.
        result[0].z = 42.0;
        EXPECT_FALSE(c.m.Invert(result));
        // This also empties the sink, so every case has to report exactly one message of its own.
        ExpectGeometryError();
        // The result is left as it was.
        EXPECT_EQ(result[0].z, 42.0);
        EXPECT_EQ(result[1].y, 1.0);
    }
}

TEST_F(geMatrixInvert, SingularMatrix4Fails)
{
    // In the rank two matrix each row is the one above plus (4, 4, 4, 4), so elimination runs out
    // of pivots after two steps. The last case has DBL_MAX elements and must fail as well.
    const geMatrix4 cases[] = {
        Rows4({0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1}),        // zero first column
        Rows4({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), // rank two
        ScalingMatrix3D(geVector3(1, 1, 0)),                            // flattens z
        geMatrix4(),
    };
    for (const geMatrix4& m : cases) {
        geMatrix4 result = IdentityMatrix3D();
        EXPECT_FALSE(m.Invert(result));
        ExpectGeometryError();
        EXPECT_EQ(result[3].w, 1.0);
    }
}

TEST_F(geMatrixInvert, ResultMayBeTheMatrixItself)
{
    geMatrix3 m = Rows3({2, 0, 1, 0, 4, 0, 0, 0, 1});
    // The copy is needed because the call overwrites m, and the product below has to use the
    // matrix as it was.
    const geMatrix3 original = m;
    // Matrix and result are the same object here, so Invert must not write to the result while it
    // still reads its own elements.
    ASSERT_TRUE(m.Invert(m));
    ExpectIdentity<geMatrix3, 3>(original * m, 1e-15, "in place");
    // The first row of m maps x to 2x + 1, so its inverse is 0.5x - 0.5, which gives the elements
    // 0.5 and -0.5.
    EXPECT_EQ(m[0].x, 0.5);
    EXPECT_EQ(m[0].z, -0.5);
    EXPECT_EQ(m[1].y, 0.25);

    // The second row is twice the first. Elimination would turn it into zeros, so the 6 still
    // found afterwards shows that no intermediate state was written back.
    geMatrix3 singular = Rows3({1, 2, 3, 2, 4, 6, 0, 0, 1});
    EXPECT_FALSE(singular.Invert(singular));
    ExpectGeometryError();
    EXPECT_EQ(singular[1].z, 6.0);
}

TEST(geMatrix4, ConstructionAndElements)
{
    double e[16];
    float f[16];
    // Each element holds its array position plus one, so a wrong index shows directly in the
    // value. The numbers 1 to 16 are exact in float, which allows the exact comparison of the
    // float and double constructors.
    for (int i = 0; i < 16; ++i) {
        e[i] = i + 1;
        f[i] = float(i + 1);
    }
    const geMatrix4 rows(e, false);
    EXPECT_EQ(rows[0].y, 2.0);
    EXPECT_EQ(rows[1].x, 5.0);
    EXPECT_EQ(rows[3].w, 16.0);
    const geMatrix4 columns(e, true);
    // Read as columns, the element in row i and column j comes from e[4 * j + i]: row 0, column 1
    // is e[4] = 5, and row 3, column 2 is e[11] = 12.
    EXPECT_EQ(columns[0].y, 5.0);
    EXPECT_EQ(columns[1].x, 2.0);
    EXPECT_EQ(columns[3].z, 12.0);
    const geMatrix4 fromFloats(f, true);
    ExpectEqualExactly<geMatrix4, 4>(fromFloats, columns);
    ExpectEqualExactly<geMatrix4, 4>(geMatrix4(f, false), rows);

    double out[16];
    rows.GetElements(out);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], e[i]);
    columns.GetTransposedElements(out); // the OpenGL order back
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], e[i]);
    rows.GetTransposedElements(out);
    // In the transposed output, position 1 holds row 1 of column 0, which is 5, and position 4
    // holds row 0 of column 1, which is 2.
    EXPECT_EQ(out[1], 5.0);
    EXPECT_EQ(out[4], 2.0);

    const geMatrix4 invalid;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(invalid[i].w, DBL_MAX);
}

TEST(geMatrix4, ProductsAndPoints)
{
    const geMatrix4 t = TranslationMatrix3D(geVector3(1, 2, 3));
    const geMatrix4 s = ScalingMatrix3D(geVector3(2, 3, 4));
    // The translation sits in the last column, the w of the first three rows, because points are
    // multiplied from the right as columns.
    EXPECT_EQ(t[0].w, 1.0);
    EXPECT_EQ(t[2].w, 3.0);
    EXPECT_EQ(t[3].w, 1.0);
    // Scaling acts first: (1, 1, 1) becomes (2, 3, 4) and then (3, 5, 7). The reverse order below
    // moves to (2, 3, 4) and scales that to (4, 9, 16).
    const gePoint3 ts = (t * s) * gePoint3(1, 1, 1);
    EXPECT_EQ(ts.x, 3.0);
    EXPECT_EQ(ts.y, 5.0);
    EXPECT_EQ(ts.z, 7.0);
    const gePoint3 st = (s * t) * gePoint3(1, 1, 1);
    EXPECT_EQ(st.x, 4.0);
    EXPECT_EQ(st.y, 9.0);
    EXPECT_EQ(st.z, 16.0);

    const geMatrix4 id = IdentityMatrix3D();
    ExpectIdentity<geMatrix4, 4>(id, 0.0, "identity");
    const geMatrix4 m = Rows4({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    ExpectEqualExactly<geMatrix4, 4>(m * id, m);
    ExpectEqualExactly<geMatrix4, 4>(id * m, m);

    // The first component is 1*1 + 2*0 - 3*1 + 4*2 = 6. Each further row has elements larger by 4,
    // which adds 4 * (1 + 0 - 1 + 2) = 8.
    const geVector4 v = m * geVector4(1, 0, -1, 2);
    EXPECT_EQ(v.x, 6.0);
    EXPECT_EQ(v.y, 14.0);
    EXPECT_EQ(v.z, 22.0);
    EXPECT_EQ(v.w, 30.0);

    // A perspective row: the plain product does not divide, ProjectPoint does.
    const geMatrix4 persp = Rows4({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5, 0});
    const gePoint3 p(4, 6, 8);
    const gePoint3 plain = persp * p;
    EXPECT_EQ(plain.x, 4.0);
    EXPECT_EQ(plain.z, 8.0);
    // The last row gives w = 0.5 * 8 = 4, and dividing (4, 6, 8) by it yields (1, 1.5, 2).
    const gePoint3 projected = ProjectPoint(persp, p);
    EXPECT_EQ(projected.x, 1.0);
    EXPECT_EQ(projected.y, 1.5);
    EXPECT_EQ(projected.z, 2.0);
}

TEST(geVector4, Operations)
{
    geVector4 a(1, 2, 3, 4);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(a[3], 4.0);
    // The index operator returns a reference, so writing through it changes the named member.
    a[2] = 9.0;
    EXPECT_EQ(a.z, 9.0);
    EXPECT_THROW(a[4], std::out_of_range);
    EXPECT_THROW(a[-1], std::out_of_range);

    // The remaining steps build on each other: (1, 2, 9, 4) becomes (0, 1, 8, 3), halved (0, 0.5,
    // 4, 1.5), and doubling that brings z back to 8.
    a -= geVector4(1, 1, 1, 1);
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(a.w, 3.0);
    a /= 2.0;
    EXPECT_EQ(a.w, 1.5);
    const geVector4 b = 2.0 * a;
    EXPECT_EQ(b.z, 8.0);

    geVector4 c(1, 1, 1, 1), d(2, 2, 2, 2);
    swap(c, d);
    EXPECT_EQ(c.x, 2.0);
    EXPECT_EQ(d.w, 1.0);

    geVector3 r(1, 2, 3);
    EXPECT_EQ(r[2], 3.0);
    EXPECT_THROW(r[3], std::out_of_range);
}

} // namespace
