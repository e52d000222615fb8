#pragma once
// The doc-script steps of plate production (see KorvaneDocScript.h), run on the script's job:
//     plate [data=FILE] [separator=K] [headings] [sheet=W,H] [plate=W,H] [margins=L,R,T,B] [link] [spacing=X,Y]
//           [count=NX,NY|auto] [toolpaths] [var=NAME:field=K|var=NAME:counter=START,INC|var=NAME:none]
//           [var=NAME:number=DIGITS,DECIMALS]...
//                                        the plate production dialog on the selection (made at the first plate
//                                        step, kept open until close-form), set as a user sets it, then
//                                        "Calcular"; data=FILE goes through "Importar do ficheiro ...". The words
//                                        headings, link and toolpaths tick their boxes (untick when absent); count
//                                        types the counts with "Auto calcular" off, count=auto ticks it, no count
//                                        leaves it; field K is the 0-based field. {"plates": [nx, ny], "records",
//                                        "variables": [[name, type column text]]} as the dialog shows them; null
//                                        when the dialog closed itself on opening
//     close-form                         the open plate dialog closed (the other forms' close-form follows)
//     text-at FILE X Y H [ttf=FONT]      a text block of FILE's text (UTF-8) made by the text layout settings at
//                                        the anchor (X, Y), height H, in the TrueType font file or the first
//                                        single-line font
//     (the job is saved with the models' "save JOB" step)

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KorvaneCadDoc;
class uiPlateProductionDialog;

class KorvaneDocScriptPlate
{
public:
    using PathFn = std::function<QString(const QString&)>;
    KorvaneDocScriptPlate(KorvaneCadDoc* doc, PathFn path);
    ~KorvaneDocScriptPlate();

    // True when the step is one of these (close-form: after closing the dialog the caller passes it on);
    // false with the problem set when its words cannot be run.
    bool Step(const QStringList& words, QJsonValue* result, QString* problem, bool* handled);
    void CloseForm();

private:
    bool PlateStep(const QStringList& words, QJsonValue* result, QString* problem);
    bool TextAt(const QStringList& words, QString* problem);

    KorvaneCadDoc* m_doc;
    PathFn m_path;
    std::unique_ptr<uiPlateProductionDialog> m_dialog;
    bool m_closed = false; // the dialog asked to be closed
};
