#pragma once
// One entry of the single-line font list: the font's name and kind and the file it is read from.

#include <QString>

#include <cstdint>

struct txtKorvaneFontInfo
{
    QString name;
    int32_t kind = 0;
    QString path;
};
