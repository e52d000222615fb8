/*
 * Lets a script change how the material block and the origin axes are shown, set the wrap axis and
 * switch the machine between flat and rotary, then reports the outcome as JSON. Steps that take a
 * fixed word go through Choice, whose index selects the action. They leave the result untouched;
 * what they changed is read back through KorvaneAddMaterialStateFields, which asks the document
 * afresh each time.
 */
#include "app/KorvaneDocScriptMaterial.h"

#include "app/KorvaneCadDoc.h"
#include "machining/mcDrawableMaterialBlock.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRotaryWrap.h"

#include <QJsonArray>

namespace {

QJsonArray ColourJson(COLORREF c)
{
    return QJsonArray{int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))};
}

// The one word after the step's name, one of the choices; else the step fails.
int Choice(const KorvaneDocScriptStep& step, std::initializer_list<const char*> choices)
{
    // The index follows the order of the caller's list, so "machine rotary-y" gives 2. Reordering
    // a list changes what its caller does.
    if (step.words.size() == 2) {
        int i = 0;
        for (const char* c : choices) {
            if (step.words[1] == QLatin1String(c))
                return i;
            ++i;
        }
    }
    // Reached for a missing word, an extra word or an unknown one; the message lists the accepted
    // words.
    QStringList names;
    for (const char* c : choices)
        names << QString::fromLatin1(c);
    step.fail(QStringLiteral("%1 needs one of: %2").arg(step.words[0], names.join(QLatin1Char(' '))));
    // Only satisfies the return type, because fail throws.
    return -1;
}

} // namespace

bool KorvaneRunDocScriptMaterialStep(const KorvaneDocScriptStep& step, QJsonValue& /*result*/)
{
    KorvaneCadDoc* doc = step.doc;
    const QString& name = step.words[0];
    if (name == QLatin1String("material")) {
        switch (Choice(step, {"show", "hide", "toggle"})) {
        case 0:
            doc->ShowMaterialBlock(true, true);
            break;
        case 1:
            doc->ShowMaterialBlock(false, true);
            break;
        default:
            doc->ToggleMaterialBlock();
            break;
        }
    } else if (name == QLatin1String("origin")) {
        doc->Show3dOrigin(Choice(step, {"show", "hide"}) == 0, true);
    } else if (name == QLatin1String("wrap-axis")) {
        bool ok = false;
        // Any word count other than 2 leaves ok false, so a missing number and a malformed one end
        // in the same failure.
        const int axis = step.words.size() == 2 ? step.words[1].toInt(&ok) : 0;
        if (!ok)
            step.fail(QStringLiteral("wrap-axis needs a whole number"));
        doc->SetInt(QStringLiteral("WrapAxis"), axis);
    } else if (name == QLatin1String("machine")) {
        // The index doubles as the wrap mode: 0 resets the wrap, 1 and 2 go to SetRotaryWrap
        // unchanged.
        const int mode = Choice(step, {"flat", "rotary-x", "rotary-y"});
        if (mode == 0)
            ResetRotaryWrap();
        else
            SetRotaryWrap(mode, &mcGetMaterialBlock(), 0.0);
        // Has to follow the wrap change, since the drawables are matched to the wrap in force.
        doc->UpdateMaterialDrawables();
    } else {
        return false;
    }
    return true;
}

// A drawable the job does not have leaves its key out instead of giving null, so a reader must
// test for "flat" and "cylinder"; the three flags at the end are always written.
void KorvaneAddMaterialStateFields(KorvaneCadDoc* doc, QJsonObject& state)
{
    QJsonObject material;
    const mcDrawableMaterialBlock* flat = doc->GetFlatMaterialDrawable();
    const mcDrawableWrappedMaterialBlock* cylinder = doc->GetWrappedMaterialDrawable();
    if (flat)
        material[QStringLiteral("flat")] = QJsonObject{{QStringLiteral("visible"), flat->IsVisible()},
                                                       {QStringLiteral("colour"), ColourJson(flat->GetColour())}};
    if (cylinder)
        material[QStringLiteral("cylinder")] =
            QJsonObject{{QStringLiteral("visible"), cylinder->IsVisible()},
                        {QStringLiteral("colour"), ColourJson(cylinder->GetColour())},
                        {QStringLiteral("mode"), cylinder->GetWrapMode()},
                        {QStringLiteral("diameter"), cylinder->GetDiameter()}};
    material[QStringLiteral("shown")] = doc->IsMaterialBlockShown();
    material[QStringLiteral("origin")] = doc->Is3dOriginShown();
    material[QStringLiteral("wrapped")] = doc->IsWrappedModel(IsRotaryWrapActive());
    state[QStringLiteral("material")] = material;
}
