// Fuzz target of the values a gadget's page hands back to its HTML dialog: the input is taken as the JSON of the
// page's values (kfxCollect()'s form) for a dialog with one element of each kind; the values are read, written
// back as the page's script and read through every Get member. A number field's value that is no finite number
// must leave the field as it was; nothing may crash. Messages go to a recording sink.

#include "luabindings/luaHTML_Dialog.h"
#include "util/utMessageSink.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    luaHTML_Dialog dialog(QStringLiteral("page.html"), 0, 0, QStringLiteral("Ensaio"));
    dialog.AddLabelField(QStringLiteral("Rotulo"), QStringLiteral("a"));
    dialog.AddTextField(QStringLiteral("Nome"), QStringLiteral("b"));
    dialog.AddDoubleField(QStringLiteral("Espaco"), 2.5);
    dialog.AddIntegerField(QStringLiteral("N"), 4);
    dialog.AddCheckBox(QStringLiteral("Furar"), true);
    dialog.AddRadioGroup(QStringLiteral("Side"), 2);
    const QJsonObject values =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))).object();
    dialog.ReadValues(values);
    if (!std::isfinite(dialog.GetDoubleField(QStringLiteral("Espaco"))))
        std::abort();
    (void)dialog.WriteScript();
    (void)dialog.CollectorScript(QStringLiteral("bridge"));
    (void)dialog.GetTextField(QStringLiteral("nome"));
    (void)dialog.GetIntegerField(QStringLiteral("N"));
    (void)dialog.GetCheckBox(QStringLiteral("Furar"));
    (void)dialog.GetRadioIndex(QStringLiteral("side"));
    dialog.NoteWindowSize(int(size), int(size));
    return 0;
}
