#pragma once
// The bold headings of the layer and property dialogs: a label in the bold form of its font, named by its text,
// with its control number.

#include <QString>

class QLabel;
class QWidget;

QLabel* uiBoldLabel(const QString& text, int controlId, QWidget* parent);
