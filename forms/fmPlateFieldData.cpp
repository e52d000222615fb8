/*
 * Turns a plate field row into one line of bar-separated text and back, and splits a text into
 * such lines. The reader changes the caller's row only after the whole line has been accepted.
 */
#include "forms/fmPlateFieldData.h"

#include <clocale>
#include <cmath>
#include <cstdio>

QString fmWritePlateFieldRow(const fmPlateFieldRow& row)
{
    return QString::asprintf("1|%s|%d|%d|%d|%d|%4.5f|%4.5f|", row.name.toUtf8().constData(), row.column, row.kind,
                             row.digits, row.decimals, row.start, row.increment) +
           QLatin1Char('\n');
}

bool fmReadPlateFieldRow(const QString& text, fmPlateFieldRow* row)
{
    const qsizetype first = text.indexOf(QLatin1Char('|'));
    if (first < 0)
        return false;
    const qsizetype second = text.indexOf(QLatin1Char('|'), first + 1);
    if (second < 0)
        return false;
    const QByteArray rest = text.mid(second + 1).toUtf8();
    int column = 0, kind = 0, digits = 0, decimals = 0;
    float start = 0.0f, increment = 0.0f;
    // The numbers are written in the C locale whatever the desktop's; the program runs with LC_NUMERIC "C".
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    // The switch affects this thread alone, and the old locale must be back in force before the
    // new one is freed.
    locale_t old = c ? uselocale(c) : locale_t(0);
    const int read =
        std::sscanf(rest.constData(), "%d|%d|%d|%d|%f|%f|", &column, &kind, &digits, &decimals, &start, &increment);
    if (c) {
        uselocale(old);
        freelocale(c);
    }
    // Six is the number of converted values; the closing bar is not counted. The finite tests are
    // needed because %f also accepts "nan" and "inf".
    if (read != 6 || kind < 0 || kind > 2 || column < -1 || column > kPlateMaxColumn || digits < 0 ||
        digits > kPlateMaxDigits || decimals < 0 || decimals > kPlateMaxDecimals || !std::isfinite(start) ||
        !std::isfinite(increment))
        return false;
    row->name = text.mid(first + 1, second - first - 1);
    row->column = column;
    row->kind = kind;
    row->digits = digits;
    row->decimals = decimals;
    row->start = start;
    row->increment = increment;
    return true;
}

QStringList fmPlateFieldRows(const QString& text)
{
    // "a\nb\n" splits into "a", "b" and an empty string. Even an empty text yields one entry, so
    // removeLast has something to remove.
    QStringList rows = text.split(QLatin1Char('\n'));
    rows.removeLast(); // the text after the last "\n" is no row
    return rows;
}
