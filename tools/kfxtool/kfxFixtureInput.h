#pragma once
// Input shared by the commands that work on the closed contours of a contour fixture file.

#include "geometry/vdContourGroup.h"

#include <QString>

#include <memory>

// The closed contours of the fixture file as a group; null after printing the error (a malformed file, or one
// without a closed contour), with `status` set to the command's exit status.
std::unique_ptr<vdContourGroup> kfxReadClosedContours(const QString& path, int& status);
