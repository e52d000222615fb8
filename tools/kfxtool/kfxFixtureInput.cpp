/*
 * Reads a contour fixture file and moves its closed contours into an owning group, turning a read
 * error or an empty outcome into a printed message and an exit status.
 */
#include "tools/kfxtool/kfxFixtureInput.h"

#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxCommands.h"

std::unique_ptr<vdContourGroup> kfxReadClosedContours(const QString& path, int& status)
{
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(path);
    } catch (const vdContourFixtureError& e) {
        status = kfxFail(QString::fromStdString(e.what()));
        return nullptr;
    }
    auto group = std::make_unique<vdContourGroup>(true);
    // Open contours stay in the list and are freed with it.
    for (auto& c : contours)
        if (c && c->IsClosed())
            group->AddTail(c.release());
    if (group->IsEmpty()) {
        status = kfxFail(QStringLiteral("%1 holds no closed contour").arg(path));
        return nullptr;
    }
    return group;
}
