#pragma once
// The resolution an image file itself states, read from its own fields: a PNG's pHYs chunk (per metre), a JPEG's
// JFIF density (per inch or centimetre), a TIFF's XResolution and YResolution (by its ResolutionUnit) and a BMP's
// pixels per metre. Qt's readers report a default of 96 dots per inch for a file that states none; this tells the
// two apart.

#include <QByteArray>

// Pixels per inch across and up; false when the bytes state none (or are not one of these kinds, or damaged).
bool KorvaneReadImageResolution(const QByteArray& file, double* xPerInch, double* yPerInch);
