#pragma once
// The doc-script steps of the model manager (see KorvaneDocScript.h), run on the script's job:
//     component MODEL [mode=M] [name=TEXT]   the height model of the file MODEL (a 4-byte length and the model's
//                                            block) made a component (AddComponent, at the end of the tree, named
//                                            after the file unless given); {"component": its name | null}
//     group-components NAME,...              the components' previews selected, then GroupSelectedComponents
//     ungroup-components NAME                the group's preview selected, then UngroupSelectedComponents
//     lock, release                          a model update lock made (true when it suspended the rebuilds) and
//                                            released (Release's answer)
//     simulate                               a simulation model made over the job's material block
//     heights X,Y ...                        the composite's heights at the points (null unset or no composite)
//     composite OUT                          the composite's block written to OUT; true when written
//     save JOB                               the job written as File Save writes it; true when written
//     models                                 the manager described (KorvaneDescribeModels)
// Names (to the end of the line) are the components' node names.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KorvaneCadDoc;
class KorvaneModelManager;
class KorvaneModelUpdateLock;

// {"composite", "working", "simulation": null | {"cellsX", "cellsY", "origin", "cellSize", "baseZ"}, "components":
// [{"name", "mode", "visible", "children"}], "records", "compositeBaseZ", "materialTextureName",
// "materialColour"}; null without a manager.
QJsonValue KorvaneDescribeModels(const KorvaneModelManager* manager);

class KorvaneDocScriptModels
{
public:
    KorvaneDocScriptModels(KorvaneCadDoc* doc, std::function<QString(const QString&)> path);
    ~KorvaneDocScriptModels();

    static bool IsStep(const QStringList& words);
    bool Step(const QStringList& words, const QString& rest, QJsonValue* result, QString* problem);

private:
    bool SelectPreviews(const QStringList& names, QString* problem);

    KorvaneCadDoc* m_doc;
    std::function<QString(const QString&)> m_path;
    std::unique_ptr<KorvaneModelUpdateLock> m_lock;
};
