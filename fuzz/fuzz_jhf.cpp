// Feeds arbitrary bytes to the Hershey font conversion as the text of a ".jhf" file; a converted font is
// asked for characters. Anything but a clean failure is a fault.
#include "drawing/txtChar.h"
#include "drawing/txtJhfConverter.h"
#include "drawing/txtKorvaneFont.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    txtKorvaneFont font;
    QString error;
    txtJhfConverter::Result result;
    if (!txtJhfConverter::Convert(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                  QStringLiteral("Fuzz"), font, &result, &error))
        return 0;
    font.SetHeight(2.0);
    for (int code : {65, 32, 195, 231, 255}) {
        std::unique_ptr<txtChar> c(font.GetChar(code, nullptr));
    }
    return 0;
}
