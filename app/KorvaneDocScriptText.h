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
//     text plain|area FILE [ttf=FONT|yfont=NAME] [bold] [italic] [height=H] [anchor=X,Y] [width=W] [justify=R]
//          [margin=M] [vertical=V] [horizontal=H]
//                                        the text form of that kind (opened as 32831 or 33055 opens it, kept open
//                                        across steps while the kind stays) given FILE's text (UTF-8), the font
//                                        (FONT a face of the TrueType list or, with a "/", a font file, which then
//                                        joins the list; NAME a single-line font; either name runs on over the
//                                        words that are not words of the step), the ticks, the fields typed as
//                                        they stand and the radios or list items (R 0 left, 1 centre, 2 right)
//                                        chosen, then "Aplicar" pressed; {"enabled": Aplicar was enabled,
//                                        "outcome": created | edited | no-text | not-placed | failed | no-layer,
//                                        "font": the font name the form used}. The single-line fonts come from
//                                        the "Fonts" folder beside the script, else from the installation's.
// Text blocks among the final objects also give "lines" (each line's text) and "autoLayout" (the block's
// automatic-layout flag, null without text layout settings).

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>

class KorvaneCadDoc;
class uiTextAutoLayoutForm;
class uiWrapTextDialog;
class vcCadObject;
class vcCadViewFrame;

class KorvaneDocScriptText
{
public:
    explicit KorvaneDocScriptText(KorvaneCadDoc* doc);
    ~KorvaneDocScriptText();

    static bool IsStep(const QString& command);
    // The text form's step: "text plain ..." or "text area ..." (the older "text FONT ..." is not).
    static bool IsFormTextStep(const QStringList& words);
    // Where relative files of the steps are taken from.
    void SetFolder(const QString& folder) { m_folder = folder; }
    // Runs the step; false with the problem when its words or the process do not allow it.
    bool Step(const QStringList& words, QJsonValue* result, QString* problem);
    // Lets the forms go (before the job goes).
    void CloseForms();

    // The text fields of a final object (nothing for other objects).
    static void AddObjectFields(vcCadObject* object, QJsonObject& entry);

private:
    bool WrapText(const QStringList& words, QJsonValue* result, QString* problem);
    bool SpacingToolStep(const QStringList& words, QJsonValue* result, QString* problem);
    bool TextFormStep(const QStringList& words, QJsonValue* result, QString* problem);

    KorvaneCadDoc* m_doc;
    QString m_folder;
    std::unique_ptr<uiWrapTextDialog> m_wrapForm;
    std::unique_ptr<uiTextAutoLayoutForm> m_textForm;
    std::unique_ptr<vcCadViewFrame> m_frame; // the 2D view the spacing tool is driven in
};
