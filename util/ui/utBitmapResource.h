#pragma once
// The program's pictures by resource number: the forms' pictures, the splash picture, the progress bar's skin and
// the Cancel button's faces. They are looked up in the program's Qt resources as ":/kerfix/bitmaps/<number>.png"
// (then ".bmp"); the shell may install another source (the product's resource pack), and tests install their own.

#include <QImage>

#include <functional>

// The picture of resource `id`, or a null image when there is none.
QImage utLoadBitmapResource(unsigned id);

// The icon of resource `id` (icons are numbered apart from the pictures), or a null image when there is none.
QImage utLoadIconResource(unsigned id);

// Replaces the source of the pictures (an empty function restores the built-in lookup).
void utSetBitmapResourceSource(std::function<QImage(unsigned id)> source);
