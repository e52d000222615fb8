// The selected vectors written as EPS, AI or DXF files, images brought in as bitmaps fitted into the job, and the
// 2D view zoomed to the selection.

#include "app/KorvaneCadDoc.h"

#include "app/KorvaneDocFrame.h"
#include "app/KorvaneImageResolution.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContourGroup.h"
#include "io/odaExportDxf.h"
#include "machining/mcMaterialBlock.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <memory>

namespace {

constexpr int kExportFailedString = 369;
constexpr int kImageFailedString = 415;
constexpr int kImportImageString = 416;
constexpr unsigned kImageFilterString = 414;
constexpr double kZoomMargin = 0.05;
// Pixels per inch of an image that states none, or states less than one.
constexpr double kDefaultPixelsPerInch = 300.0;
// An image file is read whole to find its own resolution fields; larger files are not images this program takes.
constexpr qint64 kMaxImageFileBytes = qint64(1) << 30;

// The table below is indexed by the export kind, so its order has to match the branches in
// ExportSelection and the bounds check in OnExportSelection; the extension is kept without its
// dot.
struct ExportKind
{
    unsigned filterString;
    const char* extension;
};
// EPS, AI, DXF.
constexpr ExportKind kExportKinds[] = {{368, "eps"}, {377, "ai"}, {370, "dxf"}};

} // namespace

// False for an empty path, for a selection that yields no contours, or when the writer reports
// failure.
bool KorvaneCadDoc::ExportSelectionToEps(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The gathered group holds copies and belongs to this function, so the drawing is not touched.
    // Selected objects on hidden or locked layers are not gathered and so are not written.
    std::unique_ptr<vdContourGroup> contours(GetSelectedContours(nullptr));
    return contours && contours->WriteEPSFile(path, InMM());
}

bool KorvaneCadDoc::ExportSelectionToAi(const QString& path)
{
    if (path.isEmpty())
        return false;
    std::unique_ptr<vdContourGroup> contours(GetSelectedContours(nullptr));
    return contours && contours->WriteAIFile(path, InMM());
}

// Unlike the EPS and AI exports, this one passes the job's layers to the DXF writer instead of
// gathering contours first.
bool KorvaneCadDoc::ExportSelectionToDxf(const QString& path, double tolerance)
{
    if (path.isEmpty())
        return false;
    // Written as a negated comparison so that a NaN tolerance gets the default too, just as zero
    // and negative ones do.
    if (!(tolerance > 0.0))
        tolerance = 5.0 * GetUnitsTolerance();
    return odaExportDxf(path, tolerance, QStringLiteral("ACAD12"), false, true, &m_layers, !InMM());
}

void KorvaneCadDoc::OnExportSelection(int kind)
{
    if (kind < 0 || kind > 2 || IsWorking() || m_selection.IsEmpty())
        return;
    const ExportKind& k = kExportKinds[kind];
    const QString extension = QString::fromLatin1(k.extension);
    QString suggested = m_title;
    // A saved job suggests its own folder and name with the new extension: jobs/sign.v2.abc gives
    // jobs/sign.v2.dxf, because only the last suffix is dropped. An unsaved job suggests its
    // title.
    if (!m_pathName.isEmpty()) {
        const QFileInfo info(m_pathName);
        suggested = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
    }
    const QString path = m_frame->AskSaveFilePath(extension, k.filterString, suggested);
    if (path.isEmpty())
        return;
    ExportSelection(kind, path);
}

// A kind outside 0 to 2 writes nothing and ends in the same failure message as a failed write. The
// tolerance of 0.0 makes the DXF export use its default.
bool KorvaneCadDoc::ExportSelection(int kind, const QString& path)
{
    bool written = false;
    if (kind == 0)
        written = ExportSelectionToEps(path);
    else if (kind == 1)
        written = ExportSelectionToAi(path);
    else if (kind == 2)
        written = ExportSelectionToDxf(path, 0.0);
    if (!written)
        ShowMessage(kExportFailedString, kfxLoadString(kExportFailedString).replace(QLatin1String("%s"), path));
    return written;
}

bool KorvaneCadDoc::ImportBitmap(const QString& path, bool select)
{
    if (path.isEmpty())
        return false;
    vcCadLayer* layer = m_layers.GetBitmapLayer();
    if (!layer)
        return false;
    layer->SetVisible(true);
    // The file is read once: Qt's reader decodes the pixels, the resolution comes from the file's own fields.
    QByteArray bytes;
    {
        // A file that cannot be opened or exceeds the limit leaves the bytes empty; the image then
        // stays null and the import ends at the common failure message below.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxImageFileBytes)
            bytes = file.readAll();
    }
    QImage image;
    if (!bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The pixels stay as stored, whatever orientation the file's metadata asks for.
        reader.setAutoTransform(false);
        image = reader.read();
    }
    std::unique_ptr<vcCadBitmap> bitmap;
    if (!image.isNull()) {
        double xPerInch = 0.0;
        double yPerInch = 0.0;
        // The two resolutions are averaged so that one scale serves both sides and pixels stay
        // square: 300 by 200 per inch counts as 250.
        double perInch = KorvaneReadImageResolution(bytes, &xPerInch, &yPerInch) ? (xPerInch + yPerInch) / 2.0 : 0.0;
        if (perInch < 1.0)
            perInch = kDefaultPixelsPerInch;
        // The size of one pixel in job units: at 300 per inch, 600 pixels become 50.8 in a
        // millimetre job and 2 in an inch job.
        const double unit = (InMM() ? 25.4 : 1.0) / perInch;
        double width = unit * image.width();
        double height = unit * image.height();
        // Too big for the job: both sides shrink by the smaller of the ratios below 1.
        geBox2 job;
        GetJobBounds(job);
        // One scale for both sides keeps the proportions. A 200 x 80 image in a 100 x 50 job has
        // ratios 0.5 and 0.625, so it shrinks by 0.5 to 100 x 40.
        if (!job.IsInvalid() && (width > job.XLength() || height > job.YLength())) {
            const double rx = job.XLength() / width;
            const double ry = job.YLength() / height;
            double scale = 1.0;
            if (rx < 1.0)
                scale = rx;
            if (ry < 1.0)
                scale = std::min(scale, ry);
            width *= scale;
            height *= scale;
        }
        const gePoint3 centre = mcGetMaterialBlock().GetBox().Centre();
        const gePoint2 corner(centre.x - width / 2.0, centre.y - height / 2.0);
        bitmap = std::make_unique<vcCadBitmap>(new vcCadBitmapImage(image), corner, width, height, path);
        // A bitmap object without image width counts as a failed import and shares the message
        // below.
        if (bitmap->GetImageWidth() <= 0)
            bitmap.reset();
    }
    if (!bitmap) {
        ShowMessage(kImageFailedString, kfxLoadString(kImageFailedString));
        return false;
    }
    // The plain pointer is kept because the next line gives up ownership to the layer, while the
    // undo state and the selection still need the object.
    vcCadBitmap* made = bitmap.get();
    layer->AddObject(bitmap.release(), true);
    // Recorded as every other change of the drawing is, so the job counts as modified.
    AddUndoState(new umVectorCreateState(kImportImageString, made));
    if (select) {
        m_selection.Clear();
        m_selection.Add(made, true, false);
    }
    RedrawView(true);
    return true;
}

void KorvaneCadDoc::OnImportBitmap()
{
    if (IsWorking())
        return;
    const QString path = m_frame->AskOpenFilePath(QStringLiteral("bmp"), kImageFilterString);
    if (!path.isEmpty())
        ImportBitmap(path, true);
}

// Without a selection the view goes to the bounds of the whole drawing; if the box is still
// invalid, the view stays as it was.
void KorvaneCadDoc::ZoomToSelection()
{
    vcCadView* view = GetCadView();
    if (!view)
        return;
    geBox2 box;
    if (!m_selection.IsEmpty())
        box = m_selection.GetBoundingBox();
    else
        GetDrawingBounds(box);
    if (!box.IsInvalid())
        m_frame->ZoomToBox(view, box, kZoomMargin);
}
