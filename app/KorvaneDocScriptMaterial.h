#pragma once
// The doc-script steps of the material block in the 3D view (see KorvaneDocScript.h):
//     material show|hide|toggle          the block shown or hidden (ShowMaterialBlock with redraw), or the
//                                        action of command 33202 (a script has no 3D view to grey it)
//     origin show|hide                   the 3D view's origin axes (Show3dOrigin with redraw)
//     wrap-axis N                        the job parameter "WrapAxis" set to N
//     machine flat|rotary-x|rotary-y     that machine's wrap in force (rotary-x wrap mode 1, rotary-y mode 2,
//                                        flat none), then the job's material drawables matched to it
// Every step's state carries "material": {"flat": {"visible", "colour"}, "cylinder": {"visible", "colour",
// "mode", "diameter"}, "shown", "origin", "wrapped"}.

#include "app/KorvaneDocScriptExchange.h"

#include <QJsonObject>

// Runs the step when it is one of these; false for a step of another name.
bool KorvaneRunDocScriptMaterialStep(const KorvaneDocScriptStep& step, QJsonValue& result);
void KorvaneAddMaterialStateFields(KorvaneCadDoc* doc, QJsonObject& state);
