#pragma once
// The doc-script steps of the text tools and forms (see KorvaneDocScript.h), run on the script's job:
//     wrap-text [slider=P] [size=S] [scale] [position=0|2|4] [other] [distance=D] [justify=0|1|2] [upright]
//                                        the text on a curve form (opened as command 33134 opens it, kept open
//                                        across steps) set so and "Aplicar" pressed on the selection; justify takes
//                                        the block's values (0 left, 1 right, 2 centre);
//                                        {"applied", "enabled", "factor", "slider"}
//     close-form                         the open text form closed
//     clear                              the selection cleared
//     text-to-curves                     command 33077
//     text-to-lines                      the select tool's "Separar Bloco de Texto em Linhas" (33132)
//     kern X Y [shift] [ctrl]            the spacing tool (33058) made current and clicked at the point
//     arc-drag K X Y [snap]              the spacing tool made current, pressed on arc handle K of the selected
//                                        text, dragged to the point (snapping with "snap": Shift held) and let
//                                        go; {"handle": the handle the press took (0 none)}
// Text blocks among the final objects also give "lines" (each line's text) and "autoLayout" (the block's
// automatic-layout flag, null without text layout settings).

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>

class KorvaneCadDoc;
class uiWrapTextDialog;
class vcCadObject;
class vcCadViewFrame;

class KorvaneDocScriptText
{
public:
    explicit KorvaneDocScriptText(KorvaneCadDoc* doc);
    ~KorvaneDocScriptText();

    static bool IsStep(const QString& command);
    // Runs the step; false with the problem when its words or the process do not allow it.
    bool Step(const QStringList& words, QJsonValue* result, QString* problem);
    // Lets the forms go (before the job goes).
    void CloseForms();

    // The text fields of a final object (nothing for other objects).
    static void AddObjectFields(vcCadObject* object, QJsonObject& entry);

private:
    bool WrapText(const QStringList& words, QJsonValue* result, QString* problem);
    bool SpacingToolStep(const QStringList& words, QJsonValue* result, QString* problem);

    KorvaneCadDoc* m_doc;
    std::unique_ptr<uiWrapTextDialog> m_wrapForm;
    std::unique_ptr<vcCadViewFrame> m_frame; // the 2D view the spacing tool is driven in
};
