// Feeds arbitrary bytes to the readers of plate production data: the table's archive, a data file being imported,
// the table's lines kept in a job's document parameters, and the rows of the merge variables' settings. Anything
// but a clean exception is a fault.
#include "forms/fmPlateFieldData.h"
#include "io/plTextData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utParameterObject.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (mode % 3) {
    case 0: {
        fwMemFile file(data + 1, size - 1);
        fwArchive ar(&file, fwArchive::load);
        try {
            std::unique_ptr<fwObject> obj(ar.ReadObject(fwObject::ThisClass()));
            if (auto* table = fwDynamicCast<plTextData>(obj.get())) {
                QJsonObject fields;
                table->Dump(fields);
                table->SetSeparator(mode >> 2, '|');
            }
        } catch (const fwException&) {
        }
        ar.Abort();
        break;
    }
    case 1: {
        plTextData table;
        const QString text = plTextData::ImportText(bytes);
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            table.AddLine(line);
        utParameterObject params;
        table.WriteToParameters(&params);
        plTextData back;
        back.ReadFromParameters(&params);
        int most = 0, least = 0;
        back.GetFieldCountRange(&most, &least);
        for (int f = 0; f < most && f < 64; ++f)
            (void)back.GetFieldName(f, 450);
        break;
    }
    default: {
        for (const QString& row : fmPlateFieldRows(QString::fromUtf8(bytes))) {
            fmPlateFieldRow read;
            if (fmReadPlateFieldRow(row, &read))
                (void)fmWritePlateFieldRow(read);
        }
        break;
    }
    }
    return 0;
}
