#pragma once
// The About box: the product name, the version with the kind of OpenGL the 3D view draws with, the build date and
// the projects the program stands on, listed in a new random order at every showing.

#include <QDialog>
#include <QStringList>

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    // Control numbers.
    static constexpr int kProductNameId = 1129;
    static constexpr int kVersionId = 1070;
    static constexpr int kBuildDateId = 1071;
    static constexpr int kIntroId = 1718;
    static constexpr int kListId = 1254;
    static constexpr int kIconId = 259;
    // The dialog template.
    static constexpr int kTemplate = 100;

    explicit CAboutDlg(QWidget* parent = nullptr);

    // The version text: "5.504  " and " (Software OpenGL)" or " (OS OpenGL)" when a 3D view exists.
    static QString VersionText(bool has3dView, bool softwareRenderer);
    // A renderer name (GL_RENDERER) of a software rasteriser: llvmpipe, softpipe or swrast.
    static bool IsSoftwareRenderer(const QString& rendererName);
    // The acknowledged projects, each with the trailing tab it is stored with.
    static const QStringList& Acknowledged();
    // The list text: the projects ordered by keys of the program's random generator, seeded with `seed`, each
    // followed by "\r\n", then "\r\nThanks All!". A project whose key equals an earlier one is left out.
    static QString BuildList(unsigned seed);
};
