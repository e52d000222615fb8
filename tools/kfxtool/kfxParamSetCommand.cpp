// kfxtool param-set KIND [--from LIST] [--inch] [--write OUT]: a toolpath parameter set (KIND pocket, profile,
// roughing, drill, fluting, bevel, texture or vbit) in a millimetre job (inches with --inch). With --from the set
// is read from the parameter-list archive LIST (keys missing there are added to it); without it a new set is
// written into an empty list. Prints {"read", "fields" (the set's values under their key names), "list" (the list
// after reading or writing: name, type and value of every entry)} and writes the set into a list archive OUT.

#include "machining/mcBevelCarveParameterData.h"
#include "machining/mcDrillParameterData.h"
#include "machining/mcFlutingParameterData.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcParameterKeys.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRoughMachineData.h"
#include "machining/mcTextureParameterData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utParameter.h"
#include "util/utParameterObject.h"
#include "util/utRandomValue.h"
#include "util/utUnits.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Makes a parameter set of the chosen kind, fills it from a stored list or leaves its defaults,
// and shows it as JSON. RunParamSet works through one AnySet, whose functions hide the class
// behind it, and MakeSet picks that class from the kind word. The set is read from one parameter
// object and written into a second one, so the list that came in and the list made from the set
// stay apart. FieldValue and ListJson turn the set's members and a list's entries into JSON. The
// job's units must be set before the final set is made.
int RunParamSet(const QStringList& args);
// The function is declared ahead of this constant because the constant takes its address, while
// the function's body needs the constant for its usage errors.
const kfxCommand s_paramSet("param-set",
                            "param-set pocket|profile|roughing|drill|fluting|bevel|texture|vbit [--from LIST] [--inch] "
                            "[--write OUT]",
                            RunParamSet);

// One set of any kind behind the same operations.
struct AnySet
{
    // The functions share one set object, so a read changes what write, keys and name give
    // afterwards. In a default-made AnySet they are empty and calling one throws, so MakeSet must
    // have succeeded first.
    std::function<bool(utParameterObject*)> read;
    std::function<bool(utParameterObject*)> write;
    // The keys carry untyped pointers to values, which FieldValue reads; use them while the set
    // they came from is still alive.
    std::function<std::vector<mcParameterKey>()> keys;
    std::function<QString()> name;
    // Shares ownership without naming the class; the deleter stored by make_shared still destroys
    // the right type.
    std::shared_ptr<void> holder;
};

// For classes that keep their name in a public member. The lambdas capture the shared pointer by
// value, so a copied AnySet refers to the same set and does not duplicate it.
template <class Set> AnySet Plain()
{
    auto set = std::make_shared<Set>();
    return {[set](utParameterObject* o) { return set->ReadParameters(o); },
            [set](utParameterObject* o) { return set->WriteParameters(o); }, [set] { return set->Keys(); },
            [set] { return set->Name; }, set};
}

// Differs from Plain in fetching the name through GetName().
template <class Set> AnySet OnBase()
{
    auto set = std::make_shared<Set>();
    return {[set](utParameterObject* o) { return set->ReadParameters(o); },
            [set](utParameterObject* o) { return set->WriteParameters(o); }, [set] { return set->Keys(); },
            [set] { return set->GetName(); }, set};
}

// An unknown word gives false and leaves the output as it was; a known one replaces whatever set
// it held. Matching is case-sensitive, so "Pocket" is refused.
bool MakeSet(const QString& kind, AnySet& out)
{
    if (kind == QLatin1String("pocket"))
        out = OnBase<mcPocketParameterData>();
    else if (kind == QLatin1String("profile"))
        out = OnBase<mcProfileParameterData>();
    else if (kind == QLatin1String("roughing"))
        out = OnBase<mcRoughMachineData>();
    else if (kind == QLatin1String("drill"))
        out = Plain<mcDrillParameterData>();
    else if (kind == QLatin1String("fluting"))
        out = Plain<mcFlutingParameterData>();
    else if (kind == QLatin1String("bevel"))
        out = Plain<mcBevelCarveParameterData>();
    else if (kind == QLatin1String("texture"))
        out = Plain<mcTextureParameterData>();
    else if (kind == QLatin1String("vbit"))
        out = Plain<mcKerfixParameterData>();
    else
        return false;
    return true;
}

// The kind is the sole clue to the type behind the untyped pointer, so it must match the member's
// real type or the cast reads the wrong bytes.
QJsonValue FieldValue(const mcParameterKey& k)
{
    switch (k.kind) {
    case mcParameterKey::kInt:
        return *static_cast<const int32_t*>(k.field);
    case mcParameterKey::kDouble:
        return *static_cast<const double*>(k.field);
    case mcParameterKey::kBool:
        return *static_cast<const bool*>(k.field);
    // An integer used as a flag: any nonzero value, 2 as well as 1, prints as true.
    case mcParameterKey::kBoolInInt:
        return *static_cast<const int32_t*>(k.field) != 0;
    case mcParameterKey::kRandom: {
        const auto* v = static_cast<const utRandomValue*>(k.field);
        return QJsonObject{{QStringLiteral("value"), v->GetValue()},
                           {QStringLiteral("minRatio"), v->GetMinRatio()},
                           {QStringLiteral("maxRatio"), v->GetMaxRatio()}};
    }
    }
    // A kind without a case above ends here and prints as null.
    return QJsonValue();
}

QJsonArray ListJson(const utParameterList& list)
{
    QJsonArray out;
    for (const utParameter* p : list) {
        QJsonObject e;
        e[QStringLiteral("name")] = p->GetName();
        switch (p->GetType()) {
        case UTP_DOUBLE:
            e[QStringLiteral("type")] = QStringLiteral("double");
            e[QStringLiteral("value")] = p->GetDouble();
            break;
        case UTP_INT:
            e[QStringLiteral("type")] = QStringLiteral("int");
            e[QStringLiteral("value")] = p->GetInt();
            break;
        case UTP_BOOL:
            e[QStringLiteral("type")] = QStringLiteral("bool");
            e[QStringLiteral("value")] = p->GetBool();
            break;
        case UTP_STRING:
            e[QStringLiteral("type")] = QStringLiteral("string");
            e[QStringLiteral("value")] = p->GetStringValue();
            break;
        // Any type not listed above is labelled uuid and gets no "value" key, so a reader of the
        // JSON must allow for its absence.
        default:
            e[QStringLiteral("type")] = QStringLiteral("uuid");
            break;
        }
        out.append(e);
    }
    return out;
}

int RunParamSet(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_paramSet);
    AnySet set;
    // This call serves to refuse a bad kind before the options are looked at; its set is replaced
    // further down.
    if (!MakeSet(args[0], set))
        return kfxFail(QStringLiteral("not a parameter set kind: %1").arg(args[0]));
    QString from, out;
    bool inMM = true;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // An option that is the last word has no value to take and so falls through to the usage
        // error. A repeated option overrides the earlier one.
        if (args[i] == QLatin1String("--from") && i + 1 < args.size())
            from = args[++i];
        else if (args[i] == QLatin1String("--write") && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == QLatin1String("--inch"))
            inMM = false;
        else
            return kfxUsageError(s_paramSet);
    }
    utSetInMM(inMM);
    mcGetMaterialBlock().SetUnits(inMM, false);
    // The sets take their defaults in the job's units: make the set again now that the units are set.
    MakeSet(args[0], set);

    utParameterObject source;
    bool read = false;
    if (!from.isEmpty()) {
        try {
            fwDiskFile file;
            if (!file.Open(from.toStdString(), fwDiskFile::modeRead))
                return kfxFail(QStringLiteral("\"%1\" cannot be opened").arg(from));
            fwArchive ar(&file, fwArchive::load);
            std::unique_ptr<utParameterList> list(ar.ReadObjectOf<utParameterList>());
            if (!list)
                return kfxFail(QStringLiteral("\"%1\" holds no parameter list").arg(from));
            source.GetParameterList() = *list;
        } catch (const fwException& e) {
            return kfxFail(QString::fromStdString(e.what()));
        }
        // A false result does not end the command: it is reported under "read", and the fields
        // show whatever the set then holds.
        read = set.read(&source);
    }
    utParameterObject written;
    // Runs with or without --from, because this list is the one --write saves. With --from, the
    // printed "list" is the source list instead.
    set.write(&written);

    QJsonObject fields;
    fields[QStringLiteral("Name")] = set.name();
    for (const mcParameterKey& k : set.keys())
        fields[QString::fromLatin1(k.suffix)] = FieldValue(k);
    QJsonObject root;
    root[QStringLiteral("read")] = read;
    root[QStringLiteral("fields")] = fields;
    root[QStringLiteral("list")] = ListJson(from.isEmpty() ? written.GetParameterList() : source.GetParameterList());

    if (!out.isEmpty()) {
        try {
            fwDiskFile file;
            if (!file.Open(out.toStdString(), fwDiskFile::modeCreate))
                return kfxFail(QStringLiteral("\"%1\" cannot be created").arg(out));
            fwArchive ar(&file, fwArchive::store);
            ar.WriteObject(&written.GetParameterList());
            // Both are closed inside the try, the archive before the file it stores into, so an
            // fwException thrown on closing still becomes an error message.
            ar.Close();
            file.Close();
        } catch (const fwException& e) {
            return kfxFail(QString::fromStdString(e.what()));
        }
    }
    // Printing comes last, so a failed save gives its error and no JSON.
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
