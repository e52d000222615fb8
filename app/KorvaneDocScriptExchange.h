#pragma once
// The doc-script steps of the clipboard, the vector export and the image import (see KorvaneDocScript.h):
//     clip-save FILE                     the clipboard's block of ours to FILE (nothing written without one);
//                                        {"formats": [the MIME types on the clipboard]}
//     clip-load FILE                     FILE's bytes as the clipboard's block of ours
//     clip-text TEXT                     TEXT as the clipboard's plain text ("\n" for a line break)
//     export eps|ai|dxf PATH             the selection written as the export commands write it (message 369 when
//                                        it cannot be); the result true when written
//     import-image PATH                  ImportBitmap with the new bitmap selected; the result true when added

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>

class KorvaneCadDoc;

struct KorvaneDocScriptStep
{
    KorvaneCadDoc* doc;
    const QStringList& words;
    // The line after the step's name.
    QString rest;
    // A script path resolved against the script's folder.
    std::function<QString(const QString&)> path;
    // Ends the step with the problem (throws).
    std::function<void(const QString&)> fail;
};

// Runs the step when it is one of these; false for a step of another name.
bool KorvaneRunDocScriptExchangeStep(const KorvaneDocScriptStep& step, QJsonValue& result);
