/*
 * Holds the product name, the resource pack and its parsed strings in one static Identity, next to
 * the version numbers. LoadResourceLibrary fills it and the string and bitmap lookups read it;
 * without a loaded pack they return empty strings and null images.
 */
#include "app/KorvaneProgramIdentity.h"

#include "app/KorvaneResourcePack.h"
#include "resources/kfxStringTable.h"
#include "util/utAppServices.h"
#include "util/utInstallFolder.h"
#include "util/utMessageSink.h"
#include "util/utRegisterFileType.h"

#include <memory>
#include <unordered_map>

namespace {

struct Identity
{
    QString productName = QString::fromLatin1(kBuiltInProductName);
    std::unique_ptr<KorvaneResourcePack> pack;
    std::unordered_map<unsigned, QString> strings;
};

Identity& State()
{
    static Identity identity;
    return identity;
}

} // namespace

int GetAppVersionMinor()
{
    return 504;
}

int GetBuildVersionMinor()
{
    return 513;
}

QString GetVersionSuffix()
{
    return QStringLiteral(" ");
}

int GetAboutDialogId()
{
    return 100;
}

QString GetAppVersionText()
{
    // The minor number is padded to three digits, so 7 would read 007.
    return QString::asprintf("%d.%03d %s", kAppVersionMajor, GetAppVersionMinor(), qUtf8Printable(GetVersionSuffix()));
}

bool LoadResourceLibrary()
{
    Identity& s = State();
    if (s.pack)
        return true;
    // The pack is loaded into a local first, so a failure leaves the state untouched and a later
    // call can try again.
    auto pack = std::make_unique<KorvaneResourcePack>();
    const QString path =
        GetInstallFolder() + QLatin1String(kResourcePackFolder) + u'/' + QLatin1String(kResourcePackName);
    if (GetInstallFolder().isEmpty() || !pack->Load(path)) {
        utPlainMessageBox(QString::asprintf("Error - Failed to load resource DLL \n%s", kResourcePackName));
        return false;
    }
    // The strings are parsed before the move, which leaves `pack` empty, and before the name
    // lookup below, which reads them.
    s.strings = kfxParseStringTable(pack->File(QStringLiteral("strings.tsv")));
    s.pack = std::move(pack);
    const QString name = LoadResourceLibraryString(128);
    // A pack without this string keeps the current name; otherwise its text replaces even one
    // given to SetKorvaneProductName earlier.
    if (!name.isEmpty())
        s.productName = name;
    return true;
}

const KorvaneResourcePack* GetResourceModule()
{
    // The state keeps ownership, so the pointer is valid only until UnloadResourceLibrary.
    return State().pack.get();
}

QString LoadResourceLibraryString(unsigned id)
{
    const Identity& s = State();
    const auto it = s.strings.find(id);
    return it != s.strings.end() ? it->second : QString();
}

QImage LoadResourceLibraryBitmap(unsigned id)
{
    const Identity& s = State();
    if (!s.pack)
        return QImage();
    const QByteArray bytes = s.pack->File(QString::number(id) + QStringLiteral(".png"));
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes, "PNG");
}

QImage LoadResourceLibraryBitmap(unsigned id, int scale)
{
    const Identity& s = State();
    // Any scale above 1 tries the double-size image. The ratio of 2 keeps its logical size, so 64
    // pixels count as 32. A missing or undecodable one falls through to the plain bitmap.
    if (scale > 1 && s.pack) {
        const QByteArray bytes = s.pack->File(QString::number(id) + QStringLiteral("@2x.png"));
        QImage image = bytes.isEmpty() ? QImage() : QImage::fromData(bytes, "PNG");
        if (!image.isNull()) {
            image.setDevicePixelRatio(2);
            return image;
        }
    }
    return LoadResourceLibraryBitmap(id);
}

void UnloadResourceLibrary()
{
    Identity& s = State();
    s.pack.reset();
    s.strings.clear();
    // The name may have come from the pack, so it goes back to the built-in one, also when it was
    // set by hand.
    s.productName = QString::fromLatin1(kBuiltInProductName);
}

QString GetKorvaneProductName()
{
    return State().productName;
}

void SetKorvaneProductName(const QString& name)
{
    State().productName = name;
}

QString GetNewDocumentTitle()
{
    return kfxLoadString(635);
}

void RegisterDocumentFileType()
{
    utRegisterFileType(QStringLiteral("krf"), QString::fromLatin1(kDocumentProgId),
                       QString::fromLatin1(kDocumentTypeName), GetInstallFolder() + QLatin1String(kDocumentIconFile),
                       true);
}
