/*
 * Loads up to three translation catalogues, each into a translator of its own, and installs them
 * in order of rising priority, so a text is looked up in the program's own catalogue first.
 */
#include "app/ui/KorvaneQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Searched last installed first: the European texts go in after the Brazilian ones.
constexpr const char* kQtCatalogues[] = {"qtbase_pt_BR", "qt_pt_PT"};
constexpr const char* kOwnCatalogue = "kerfix_qt_pt_PT";

// On success the translator stays alive as a child of `app`. QTranslator::load also tries
// shortened names, such as qt_pt for qt_pt_PT.
bool Install(QCoreApplication& app, const char* name, const QString& folder)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QString::fromLatin1(name), folder) && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

} // namespace

int KorvaneInstallQtTranslations(QCoreApplication& app, const QString& qtFolder, const QString& ownFolder)
{
    const QString qt = qtFolder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : qtFolder;
    const QString own =
        ownFolder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/translations") : ownFolder;
    int installed = 0;
    // A catalogue that fails adds 0 and does not stop the others.
    for (const char* name : kQtCatalogues)
        installed += Install(app, name, qt);
    installed += Install(app, kOwnCatalogue, own);
    return installed;
}
