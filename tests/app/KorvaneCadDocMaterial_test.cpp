// The job's material drawables without a window: built hidden in the 3D list and gone with the job, the one that
// matches the wrap shown, the machine's wrap taking the remembered visibility to the cylinder, the wrap parameters
// from the job or from the cylinder, the origin switch; and the doc-script steps over them.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "machining/mcDrawableMaterialBlock.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolpathManager.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "tests/support/kfxToolRun.h"
#include "util/utMessageSink.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dViewSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class DocMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetRotaryWrap();
        y3dGetViewSettings().Reset();
        mcGetMaterialBlock().SetBlock(true, 100.0, 50.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        doc = std::make_unique<KorvaneCadDoc>(&frame);
    }
    void TearDown() override
    {
        doc.reset();
        ResetRotaryWrap();
        y3dGetViewSettings().Reset();
    }

    KorvaneRecordingDocFrame frame;
    utRecordingMessageSink messages;
    utScopedMessageSink scopedSink{&messages};
    std::unique_ptr<KorvaneCadDoc> doc;
};

TEST_F(DocMaterialTest, BothDrawablesAreBuiltHiddenAndLeaveWithTheJob)
{
    y3dDrawableList* list = y3dGetDrawableList();
    mcDrawableMaterialBlock* flat = doc->GetFlatMaterialDrawable();
    mcDrawableWrappedMaterialBlock* cylinder = doc->GetWrappedMaterialDrawable();
    ASSERT_TRUE(doc->HasMaterialDrawables());
    EXPECT_EQ(flat->GetOwnerList(), list);
    EXPECT_EQ(cylinder->GetOwnerList(), list);
    EXPECT_FALSE(flat->IsVisible());
    EXPECT_FALSE(cylinder->IsVisible());
    EXPECT_EQ(flat->GetColour(), RGB(160, 200, 160));
    EXPECT_EQ(cylinder->GetColour(), RGB(200, 200, 200));
    EXPECT_EQ(cylinder->GetWrapMode(), 2);
    EXPECT_EQ(flat->GetMaterialBlock(), &mcGetMaterialBlock());
    const int members = list->Count();
    doc.reset();
    EXPECT_EQ(list->Count(), members - 2);
}

TEST_F(DocMaterialTest, TheMatchingDrawableShowsAndTheOtherHides)
{
    mcDrawableMaterialBlock* flat = doc->GetFlatMaterialDrawable();
    mcDrawableWrappedMaterialBlock* cylinder = doc->GetWrappedMaterialDrawable();
    EXPECT_FALSE(doc->IsMaterialBlockShown());
    doc->ShowMaterialBlock(true, false);
    EXPECT_TRUE(flat->IsVisible());
    EXPECT_TRUE(doc->IsMaterialBlockShown());
    EXPECT_EQ(y3dGetDrawableList()->GetBoundingBox(false).MaxX(), 100.0);
    // A block made larger is measured again once shown.
    mcGetMaterialBlock().SetBlock(true, 300.0, 50.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
    doc->ShowMaterialBlock(true, false);
    EXPECT_EQ(y3dGetDrawableList()->GetBoundingBox(false).MaxX(), 300.0);
    doc->ToggleMaterialBlock();
    EXPECT_FALSE(flat->IsVisible());
    EXPECT_FALSE(doc->IsMaterialBlockShown());
    // A job wrapped by its own parameters shows the cylinder; the box goes without a redraw of its own.
    doc->ToggleMaterialBlock();
    doc->SetInt(QStringLiteral("WrapAxis"), 1);
    EXPECT_FALSE(doc->IsMaterialBlockShown());
    doc->ShowMaterialBlock(true, true);
    EXPECT_TRUE(cylinder->IsVisible());
    EXPECT_FALSE(flat->IsVisible());
    doc->ToggleMaterialBlock();
    EXPECT_FALSE(cylinder->IsVisible());
    EXPECT_FALSE(flat->IsVisible());
}

TEST_F(DocMaterialTest, TheMachinesWrapMovesTheRememberedVisibilityToTheCylinder)
{
    mcDrawableMaterialBlock* flat = doc->GetFlatMaterialDrawable();
    mcDrawableWrappedMaterialBlock* cylinder = doc->GetWrappedMaterialDrawable();
    doc->ShowMaterialBlock(true, false);
    // A rotary machine of the other axis: the cylinder is set up for it, the wrap takes the cylinder's diameter.
    ASSERT_TRUE(SetRotaryWrap(1, &mcGetMaterialBlock(), 0.0));
    doc->UpdateMaterialDrawables();
    EXPECT_FALSE(flat->IsVisible());
    EXPECT_TRUE(cylinder->IsVisible());
    EXPECT_EQ(cylinder->GetWrapMode(), 1);
    EXPECT_EQ(GetRotaryWrapMode(), 1);
    EXPECT_NEAR(GetRotaryWrapCircumference(), 20 * M_PI, 1e-4);
    EXPECT_EQ(cylinder->GetBoundingBox().MaxX(), 10.0);
    EXPECT_EQ(cylinder->GetBoundingBox().MaxY(), 50.0);
    // Back to a flat machine: the box again.
    ResetRotaryWrap();
    doc->UpdateMaterialDrawables();
    EXPECT_TRUE(flat->IsVisible());
    EXPECT_FALSE(cylinder->IsVisible());
    // A hidden box stays hidden when the machine turns rotary.
    doc->ShowMaterialBlock(false, false);
    ASSERT_TRUE(SetRotaryWrap(2, &mcGetMaterialBlock(), 0.0));
    doc->UpdateMaterialDrawables();
    EXPECT_FALSE(flat->IsVisible());
    EXPECT_FALSE(cylinder->IsVisible());
    EXPECT_EQ(cylinder->GetWrapMode(), 2);
}

TEST_F(DocMaterialTest, WrapParametersFromTheJobOrFromTheCylinder)
{
    double d = -1;
    bool z = false, alongX = false, user = false;
    // Not wrapped, or an output missing: false.
    EXPECT_FALSE(doc->GetWrapParameters(&d, &z, &alongX, &user, false));
    EXPECT_FALSE(doc->GetWrapParameters(nullptr, &z, &alongX, &user, true));
    // A rotary machine without job parameters: the cylinder (mode 2, radius the thickness).
    ASSERT_TRUE(doc->GetWrapParameters(&d, &z, &alongX, &user, true));
    EXPECT_EQ(d, 20.0);
    EXPECT_FALSE(alongX);
    EXPECT_FALSE(z);
    EXPECT_TRUE(user);
    doc->GetWrappedMaterialDrawable()->SetWrapMode(1);
    ASSERT_TRUE(doc->GetWrapParameters(&d, &z, &alongX, &user, true));
    EXPECT_TRUE(alongX);
    // An invalid cylinder: twice the thickness and the process-wide axis.
    doc->GetWrappedMaterialDrawable()->SetWrapMode(0);
    ASSERT_TRUE(SetRotaryWrap(1, &mcGetMaterialBlock(), 0.0));
    ASSERT_TRUE(doc->GetWrapParameters(&d, &z, &alongX, &user, true));
    EXPECT_EQ(d, 20.0);
    EXPECT_TRUE(alongX);
    // The job's own parameters: an inch diameter into a millimetre job; no diameter gives width / pi.
    doc->SetInt(QStringLiteral("WrapAxis"), 2);
    doc->SetDouble(QStringLiteral("WrapDiameter"), 2.0);
    doc->SetBool(QStringLiteral("WrapInMM"), false);
    doc->SetBool(QStringLiteral("WrapZOnSurface"), false);
    ASSERT_TRUE(doc->GetWrapParameters(&d, &z, &alongX, &user, false));
    EXPECT_DOUBLE_EQ(d, 50.8);
    EXPECT_FALSE(alongX);
    EXPECT_FALSE(z);
    doc->SetDouble(QStringLiteral("WrapDiameter"), 0.0);
    ASSERT_TRUE(doc->GetWrapParameters(&d, &z, &alongX, &user, false));
    EXPECT_DOUBLE_EQ(d, 100.0 / M_PI);
}

TEST_F(DocMaterialTest, TheOriginIsTheViewsOneFlag)
{
    y3dGetViewSettings().drawOrigin = false;
    EXPECT_FALSE(doc->Is3dOriginShown());
    doc->Show3dOrigin(true, true);
    EXPECT_TRUE(y3dGetViewSettings().drawOrigin);
    EXPECT_TRUE(doc->Is3dOriginShown());
    doc->Show3dOrigin(false, false);
    EXPECT_FALSE(y3dGetViewSettings().drawOrigin);
}

QJsonArray ScriptStates(const QString& script, QByteArray* err = nullptr)
{
    QTemporaryDir dir;
    WriteText(dir.filePath("job.txt"), script);
    const kfxToolRun r = kfxRunTool({"doc-script", dir.filePath("job.txt"), "--size", "100,50,20"});
    if (err)
        *err = r.err;
    QJsonArray states;
    if (r.status != 0)
        return states;
    for (const QJsonValue& step : QJsonDocument::fromJson(r.out).object()["steps"].toArray())
        states.push_back(step.toObject()["state"].toObject()["material"]);
    return states;
}

TEST(DocScriptMaterial, TheStepsAndTheirState)
{
    const QJsonArray s = ScriptStates("material show\nmaterial toggle\nmaterial toggle\norigin show\n"
                                      "machine rotary-x\nwrap-axis 2\nmaterial hide\nmachine flat\nwrap-axis 0\n"
                                      "material toggle\n");
    ASSERT_EQ(s.size(), 10);
    auto flat = [&](int i) { return s[i].toObject()["flat"].toObject(); };
    auto cylinder = [&](int i) { return s[i].toObject()["cylinder"].toObject(); };
    auto shown = [&](int i) { return s[i].toObject()["shown"].toBool(); };
    EXPECT_TRUE(flat(0)["visible"].toBool());
    EXPECT_EQ(flat(0)["colour"].toArray(), (QJsonArray{160, 200, 160}));
    EXPECT_EQ(cylinder(0)["colour"].toArray(), (QJsonArray{200, 200, 200}));
    EXPECT_EQ(cylinder(0)["mode"].toInt(), 2);
    EXPECT_EQ(cylinder(0)["diameter"].toDouble(), 40.0);
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2));
    EXPECT_TRUE(s[3].toObject()["origin"].toBool());
    // The rotary machine of the X wrap: the cylinder round Y takes the box's visibility.
    EXPECT_TRUE(s[4].toObject()["wrapped"].toBool());
    EXPECT_EQ(cylinder(4)["mode"].toInt(), 1);
    EXPECT_TRUE(cylinder(4)["visible"].toBool());
    EXPECT_FALSE(flat(4)["visible"].toBool());
    EXPECT_FALSE(shown(6));
    // The job's own wrap keeps it wrapped on a flat machine; without it the box is the matching one.
    EXPECT_TRUE(s[7].toObject()["wrapped"].toBool());
    EXPECT_FALSE(s[8].toObject()["wrapped"].toBool());
    EXPECT_TRUE(flat(9)["visible"].toBool());
    EXPECT_TRUE(shown(9));

    for (const char* bad : {"material\n", "material on\n", "origin\n", "wrap-axis x\n", "machine lathe\n"}) {
        QByteArray err;
        EXPECT_TRUE(ScriptStates(QString::fromLatin1(bad), &err).isEmpty()) << bad;
        EXPECT_FALSE(err.isEmpty()) << bad;
    }
}

} // namespace
