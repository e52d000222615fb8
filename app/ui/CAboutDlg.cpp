/*
 * Builds the About box in its constructor: product name, version with the kind of OpenGL in use, a
 * fixed date and a list of acknowledged names in random order. VersionText forms the version line
 * from what the subsystem hooks report, and BuildList takes its names from Acknowledged in an
 * order set by a seed. The hooks have to be installed before the dialog is made; otherwise the
 * base ones report no 3D view and the OpenGL note is left out.
 */
#include "app/ui/CAboutDlg.h"

#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneSubsystemHooks.h"
#include "util/ui/utBitmapResource.h"
#include "util/ui/utControlId.h"
#include "util/ui/utDialogHelp.h"
#include "util/utAppServices.h"
#include "util/utRand.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <ctime>
#include <vector>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    const QString product = GetProductName();
    QString title = QStringLiteral("Acerca do Kerfix Pro");
    // The title is written with the built-in name, which is then swapped for the current one: a
    // product called "Abc" gives "Acerca do Abc".
    title.replace(QStringLiteral("Kerfix Pro"), product);
    setWindowTitle(title);
    setAccessibleName(title);
    setObjectName(QStringLiteral("CAboutDlg"));

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(utLoadBitmapResource(kIconId)));
    icon->setAccessibleName(product);
    utSetControlId(icon, kIconId);

    auto* name = new QLabel(product, this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    utSetControlId(name, kProductNameId);

    auto* versionLabel = new QLabel(QStringLiteral("Versão:"), this);
    // Needs its starting value, because the base hook returns false without writing to it.
    bool software = false;
    const bool has3dView = KorvaneGetSubsystemHooks().Has3dView(&software);
    auto* version = new QLabel(VersionText(has3dView, software), this);
    version->setAccessibleName(QStringLiteral("Versão: ") + version->text());
    utSetControlId(version, kVersionId);
    auto* dateLabel = new QLabel(QStringLiteral("De:"), this);
    // Fixed text: a new build shows the same date until this literal is edited.
    auto* date = new QLabel(QStringLiteral("Dec 15 2009"), this);
    date->setAccessibleName(QStringLiteral("De: ") + date->text());
    utSetControlId(date, kBuildDateId);
    auto* notice = new QLabel(QStringLiteral("Copyright © Korvane. Todos os direitos reservados."), this);

    auto* intro = new QLabel(QStringLiteral("A Korvane gostaria de agradecer às seguintes pessoas pela ajuda e "
                                            "aconselhamento durante o desenvolvimento do programa.\n\nNota: a lista é "
                                            "ordenada aleatoriamente a cada exibição ."),
                             this);
    intro->setWordWrap(true);
    utSetControlId(intro, kIntroId);
    auto* list = new QPlainTextEdit(this);
    list->setReadOnly(true);
    // The seed changes once a second, so two boxes opened within the same second show the same
    // order.
    QString listText = BuildList(static_cast<unsigned>(std::time(nullptr)));
    // BuildList ends its lines with CR LF; they are reduced to plain line feeds before the text
    // goes into the edit.
    listText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    list->setPlainText(listText);
    list->moveCursor(QTextCursor::Start);
    list->setAccessibleName(QStringLiteral("Agradecimentos"));
    list->setMinimumHeight(160);
    intro->setBuddy(list);
    utSetControlId(list, kListId);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    utSetControlId(ok, 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    utDialogHelp::AddButton(buttons, kTemplate);

    auto* facts = new QGridLayout;
    facts->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    facts->addWidget(name, 0, 1, 1, 2);
    facts->addWidget(versionLabel, 1, 1);
    facts->addWidget(version, 1, 2);
    facts->addWidget(dateLabel, 2, 1);
    facts->addWidget(date, 2, 2);
    facts->addWidget(notice, 3, 1, 1, 2);
    facts->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(facts);
    layout->addWidget(intro);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(420, 420);
}

// Without a 3D view, softwareRenderer is ignored and the version stands alone. With a view that
// does not draw in software, "5.504  " becomes "5.504   (OS OpenGL)".
QString CAboutDlg::VersionText(bool has3dView, bool softwareRenderer)
{
    QString text = GetAppVersionText();
    if (has3dView)
        text += softwareRenderer ? QStringLiteral(" (Software OpenGL)") : QStringLiteral(" (OS OpenGL)");
    return text;
}

// Looks for the names of Mesa's software rasterisers anywhere in the string and in any case,
// because a renderer string can carry details around the name: "llvmpipe (LLVM, 256 bits)"
// matches. An empty string gives false.
bool CAboutDlg::IsSoftwareRenderer(const QString& rendererName)
{
    for (const char* name : {"llvmpipe", "softpipe", "swrast"}) {
        if (rendererName.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

const QStringList& CAboutDlg::Acknowledged()
{
    // Built on the first call and shared afterwards. The entries end in a tab, which BuildList
    // carries into its text ahead of the line break.
    static const QStringList names = {
        QStringLiteral("The Qt Project\t"), QStringLiteral("FreeType\t"),
        QStringLiteral("Fontconfig\t"),     QStringLiteral("Lua\t"),
        QStringLiteral("luabind\t"),        QStringLiteral("Boost\t"),
        QStringLiteral("Clipper\t"),        QStringLiteral("libgsf\t"),
        QStringLiteral("GLib\t"),           QStringLiteral("zlib\t"),
        QStringLiteral("libpng\t"),         QStringLiteral("libjpeg-turbo\t"),
        QStringLiteral("LibTIFF\t"),        QStringLiteral("GraphicsMagick\t"),
        QStringLiteral("Potrace\t"),        QStringLiteral("pstoedit\t"),
        QStringLiteral("Ghostscript\t"),    QStringLiteral("dxflib\t"),
        QStringLiteral("LibreDWG\t"),
    };
    return names;
}

// Gives each name a random key, then lists names by rising key, one search through the keys per
// line. With keys 7, 3 and 9 the passes pick entries 1, 0 and 2, and a fourth finds nothing above
// 9 and ends the loop. utSRand restarts the sequence that utRand draws from, so the seed decides
// the order.
QString CAboutDlg::BuildList(unsigned seed)
{
    const QStringList& names = Acknowledged();
    utSRand(seed);
    std::vector<int> keys;
    keys.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.push_back(utRand());
    QString text;
    // Starting below zero lets a key of 0 be picked in the first pass.
    int last = -1;
    for (;;) {
        int best = -1;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] > last && keys[i] < kUtRandMax && (best < 0 || keys[i] < keys[best]))
                best = static_cast<int>(i);
        }
        if (best < 0)
            break;
        text += names[best] + QStringLiteral("\r\n");
        last = keys[best];
    }
    return text + QStringLiteral("\r\nThanks All!");
}
