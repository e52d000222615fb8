#include "view3d/CBallController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kDeg = 0.017453292519943295f;

void ExpectIdentity(const float m[16])
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST(bcQuaternion, MatricesOfUnitAndGeneralQuaternions)
{
    float m[16];
    bcUnitQuaternion().GetMatrix(m);
    ExpectIdentity(m);

    // A quarter turn about Z, read row by row: x goes to y.
    const bcUnitQuaternion q(90 * kDeg, bcVector3(0, 0, 5));
    q.GetMatrix(m);
    EXPECT_NEAR(m[0], 0, 1e-6);
    EXPECT_NEAR(m[1], -1, 1e-6);
    EXPECT_NEAR(m[4], 1, 1e-6);
    EXPECT_NEAR(m[5], 0, 1e-6);
    EXPECT_NEAR(m[10], 1, 1e-6);

    // A general quaternion of length 2 gives the same rotation; the null one the identity.
    const bcQuaternion g(2 * q.w, 2 * q.x, 2 * q.y, 2 * q.z);
    float mg[16];
    g.GetMatrix(mg);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(mg[i], m[i], 1e-6) << i;
    bcQuaternion(0, 0, 0, 0).GetMatrix(mg);
    ExpectIdentity(mg);

    const bcUnitQuaternion n(bcQuaternion(0, 3, 0, 4));
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
}

TEST(bcQuaternion, HamiltonProduct)
{
    // i * j = k, j * i = -k.
    bcQuaternion a(0, 1, 0, 0);
    a.Multiply(bcQuaternion(0, 0, 1, 0));
    EXPECT_FLOAT_EQ(a.w, 0);
    EXPECT_FLOAT_EQ(a.z, 1);
    bcQuaternion b(0, 0, 1, 0);
    b.Multiply(bcQuaternion(0, 1, 0, 0));
    EXPECT_FLOAT_EQ(b.z, -1);
}

TEST(CBallController, RadiusIsClamped)
{
    EXPECT_FLOAT_EQ(CBallController(0.05f).GetRadius(), 0.1f);
    EXPECT_FLOAT_EQ(CBallController(1.5f).GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(CBallController(0.8f).GetRadius(), 0.8f);
}

TEST(CBallController, SphereAndHyperbolicSheet)
{
    const CBallController ball(0.8f);
    // Inside e < r^2/2: the sphere.
    EXPECT_FLOAT_EQ(ball.MapToSphere(0.3f, 0.0f).z, std::sqrt(0.64f - 0.09f));
    // Outside: r^2 / (2 sqrt e), falling as 1/sqrt(e) and meeting the sphere at e = r^2/2.
    EXPECT_FLOAT_EQ(ball.MapToSphere(2.0f, 0.0f).z, 0.64f / 4.0f);
    EXPECT_FLOAT_EQ(ball.MapToSphere(4.0f, 0.0f).z, 0.64f / 8.0f);
    const float edge = std::sqrt(0.32f);
    EXPECT_NEAR(ball.MapToSphere(edge, 0).z, std::sqrt(0.32f), 1e-4);
}

TEST(CBallController, DragRotatesOnlyWhileDown)
{
    CBallController ball(0.8f);
    ball.SetWindowRect(0, 0, 200, 100);
    ball.MouseMove(150, 50); // no MouseDown: nothing
    EXPECT_FLOAT_EQ(ball.GetOrientation().w, 1);

    ball.MouseDown(100, 50);
    ball.MouseMove(100, 50); // the same point: null axis, angle 0
    EXPECT_FLOAT_EQ(ball.GetOrientation().w, 1);
    EXPECT_FLOAT_EQ(ball.GetOrientation().x, 0);

    ball.MouseMove(120, 50); // to the right: a turn about the Y axis
    const bcUnitQuaternion& q = ball.GetOrientation();
    EXPECT_LT(q.w, 1);
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NE(q.y, 0);
    const bcUnitQuaternion after = q;
    ball.MouseUp(120, 50);
    ball.MouseMove(180, 10);
    EXPECT_FLOAT_EQ(ball.GetOrientation().w, after.w);

    // Far outside the sphere the drag still turns smoothly.
    ball.MouseDown(190, 50);
    ball.MouseMove(199, 50);
    EXPECT_TRUE(std::isfinite(ball.GetOrientation().w));
    EXPECT_LT(ball.GetOrientation().w, after.w);
    ball.SetOrientation(bcUnitQuaternion());
    EXPECT_FALSE(ball.IsDragging());
}

TEST(CBallController, StandardOrientations)
{
    struct Case
    {
        bcUnitQuaternion q;
        float w, x, y, z;
    };
    const float s45 = std::sin(45 * kDeg);
    const Case cases[] = {
        {CBallController::PlanOrientation(), 1, 0, 0, 0},
        {CBallController::AlongYOrientation(), s45, s45, 0, 0},
        {CBallController::AlongXOrientation(), 0.5f, 0.5f, -0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.q.w, c.w, 1e-6);
        EXPECT_NEAR(c.q.x, c.x, 1e-6);
        EXPECT_NEAR(c.q.y, c.y, 1e-6);
        EXPECT_NEAR(c.q.z, c.z, 1e-6);
    }
    // Iso: Rot(Z, -15) * Rot(X, 34) * Rot(Y, -10), still a unit quaternion.
    const bcUnitQuaternion iso = CBallController::IsoOrientation();
    EXPECT_NEAR(iso.w * iso.w + iso.x * iso.x + iso.y * iso.y + iso.z * iso.z, 1, 1e-6);
    bcUnitQuaternion ref(-15 * kDeg, bcVector3(0, 0, 1));
    ref.Multiply(bcUnitQuaternion(34 * kDeg, bcVector3(1, 0, 0)));
    ref.Multiply(bcUnitQuaternion(-10 * kDeg, bcVector3(0, 1, 0)));
    EXPECT_FLOAT_EQ(iso.w, ref.w);
    EXPECT_FLOAT_EQ(iso.z, ref.z);
}

} // namespace
