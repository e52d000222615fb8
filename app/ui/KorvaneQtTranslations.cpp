#include "app/ui/KorvaneQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Searched last installed first: the European texts go in after the Brazilian ones.
constexpr const char* kCatalogues[] = {"qtbase_pt_BR", "qt_pt_PT"};

} // namespace

int KorvaneInstallQtTranslations(QCoreApplication& app, const char* folder)
{
    const QString path = folder ? QString::fromUtf8(folder) : QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    int installed = 0;
    for (const char* name : kCatalogues) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(name), path) && QCoreApplication::installTranslator(translator))
            ++installed;
        else
            delete translator;
    }
    return installed;
}
