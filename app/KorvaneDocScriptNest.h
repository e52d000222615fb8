#pragma once
// The doc-script steps of nesting (see KorvaneDocScript.h):
//     nest [copies=N] [tool=D] [clearance=C] [gap=G] [rotate=STEP|norotate] [mirror] [noinpart] [corner=K]
//          [direction=0|1] [outline]
//                                        the nesting form (one kept across the steps) set so and its
//                                        "Optimizar" pressed, after "Aplicar" of the copies when copies= is
//                                        given; tool, clearance, gap, rotate, corner and direction stay as the
//                                        form holds them when not given, the flags mirror, noinpart and outline
//                                        hold for this step only; the result {"copies": the copies edit,
//                                        "sheets": the sheet combo's entries, "tool": the form's current tool}
//     sheet N                            sheet N active (as the form's sheet combo makes it)
// Objects show their "sheet" and the state "activeSheet" and "sheetCount" (KorvaneAddNestFields).

#include "app/KorvaneDocScriptExchange.h"

#include <QJsonObject>

#include <memory>

class uiNestingForm;
class vcCadObject;

class KorvaneDocScriptNest
{
public:
    explicit KorvaneDocScriptNest(KorvaneCadDoc* doc);
    ~KorvaneDocScriptNest();

    // Runs the step when it is one of these; false for a step of another name.
    bool Step(const KorvaneDocScriptStep& step, QJsonValue& result);
    static void AddObjectFields(vcCadObject* obj, QJsonObject& entry);
    static void AddStateFields(KorvaneCadDoc* doc, QJsonObject& state);

private:
    QJsonValue NestStep(const KorvaneDocScriptStep& step);

    KorvaneCadDoc* m_doc;
    std::unique_ptr<uiNestingForm> m_form;
};
