#pragma once
// What the offset, array and copy-along forms share apart from their windows: the beep of refused input, the
// filling of a string-table text's "%d" fields, the limits of the values they read, the progress bar their
// long runs show, and the hold on model rebuilds while a run changes the selection again and again.

#include "util/utProgressBar.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class vcViewDocument;

namespace uiEditFormSupport {

// A missing document or a zero distance: 3000 Hz for 250 ms.
constexpr unsigned kBeepHz = 3000;
constexpr unsigned kBeepMs = 250;
// The largest length a form takes (beyond it no drawing is meaningful), and the largest count of copies of
// one row, column, circle or path.
constexpr double kLargestLength = 1e9;
constexpr int kLargestCount = 10000;

// The text with its "%d" fields replaced by the numbers in order.
QString FillNumbers(QString text, std::initializer_list<int> numbers);

// A status-bar progress bar with a Cancel button for a copy run (null: the run shows none and cannot be
// cancelled).
using ProgressFactory = std::function<std::unique_ptr<utProgressBar>()>;
// The program's bar: caption " ", range 100, Cancel.
ProgressFactory StatusBarProgress();

// Holds the document's model rebuilds back for its lifetime (the last release rebuilds once).
class ModelUpdateLock
{
public:
    explicit ModelUpdateLock(vcViewDocument* doc);
    ~ModelUpdateLock();
    ModelUpdateLock(const ModelUpdateLock&) = delete;
    ModelUpdateLock& operator=(const ModelUpdateLock&) = delete;

private:
    vcViewDocument* m_doc;
};

} // namespace uiEditFormSupport
