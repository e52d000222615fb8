/*
 * Loads a DXF or DWG drawing into a layer manager. The content of the file, not its extension,
 * picks the parser; both parsers fill an odaDrawing and are given the reader as their host. Draw
 * then keeps the entity counts, creates the layers and sends the entities through a geometry sink
 * to the same target. m_target has to be set before Draw, and the reports gather over the reads
 * made with one reader.
 */
#include "io/odaOpenDwgReader.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "io/OdGiConveyorGeometryDumper.h"
#include "io/odaDwgProcess.h"
#include "io/odaTextOutlines.h"
#include "platform/dwg/odaDxfReader.h"
#include "platform/dwg/odaMemoryPool.h"
#include "util/utColour.h"
#include "util/utMessageBox.h"

#include <QFile>

#include <memory_resource>

odaOpenDwgReader::odaOpenDwgReader(bool inchUnits) : m_inch(inchUnits) {}

odaOpenDwgReader::~odaOpenDwgReader() = default;

bool odaOpenDwgReader::ReadDrawing(const QString& path, vcCadLayerManager* target, bool audited)
{
    // This return leaves LastError as it was, so the return value alone tells whether a read
    // succeeded.
    if (path.isEmpty() || !target)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Whatever is not recognised as DWG goes to the DXF parser; audited has an effect on that path
    // only.
    if (!odaDwgProcess::LooksLikeDwg(bytes))
        return ReadBytes(bytes, target, audited);
    m_target = target;
    // Declared before the drawing so that it is destroyed after it; in the other order the
    // drawing's vectors would outlive their memory.
    std::pmr::unsynchronized_pool_resource arena(odaPoolResource::Instance());
    odaDrawing drawing;
    odaDwgProcess process;
    if (!process.Read(path, drawing, *this, &arena)) {
        m_lastError = process.LastError();
        return false;
    }
    Draw(drawing);
    return true;
}

bool odaOpenDwgReader::ReadBytes(const QByteArray& bytes, vcCadLayerManager* target, bool audited)
{
    if (!target)
        return false;
    m_target = target;
    // the drawing's many small vectors come from the kit's pool, released as one when the read ends
    std::pmr::unsynchronized_pool_resource arena(odaPoolResource::Instance());
    odaDrawing drawing;
    std::string error;
    if (!odaDxfReader::Parse(std::string_view(bytes.constData(), size_t(bytes.size())), drawing, *this, audited,
                             &arena, &error)) {
        m_lastError = QString::fromStdString(error);
        return false;
    }
    Draw(drawing);
    return true;
}

void odaOpenDwgReader::Draw(const odaDrawing& drawing)
{
    // The drawing is a local of the caller, so the counts are copied to outlast it.
    m_entityCounts = drawing.entityCounts;
    m_notImportedCounts = drawing.notImportedCounts;
    // The layers go in before the sink is built, so that the sink finds them in the target.
    ImportLayers(drawing.layers);
    // the sink adds "DXF Data" to a target that has no layer; releasing it finishes the last contour
    OdGiConveyorGeometryDumper sink(m_target, UnitTolerance());
    odaTrueTypeOutliner texts;
    odaDrawDrawing(drawing, *this, sink, UnitTolerance(), &texts);
}

void odaOpenDwgReader::ImportLayers(const std::vector<odaLayerRecord>& layers)
{
    if (!m_target)
        return;
    for (const odaLayerRecord& record : layers) {
        auto* layer = new vcCadLayer(QString::fromStdString(record.name));
        COLORREF colour = RGB(record.red, record.green, record.blue);
        // Pure white becomes 0, which is black; 255, 255, 254 is kept as it is.
        if (record.red == 255 && record.green == 255 && record.blue == 255)
            colour = 0;
        layer->SetColour(colour);
        layer->NotifyChanged();
        m_target->AddLayer(layer, -1);
    }
}

void odaOpenDwgReader::AddReport(int kind, const std::string& name, const std::string& value,
                                 const std::string& validation, const std::string& defaultValue)
{
    odaAuditReport report;
    // Any kind other than kError is filed as information, and its three value texts are then not
    // filled in.
    report.kind = kind == odaAuditReport::kError ? odaAuditReport::kError : odaAuditReport::kInformation;
    report.name = QString::fromStdString(name);
    if (report.kind == odaAuditReport::kError) {
        report.value = QString::fromStdString(value);
        report.validation = QString::fromStdString(validation);
        report.defaultValue = QString::fromStdString(defaultValue);
    }
    m_reports.append(report);
}

bool odaOpenDwgReader::Warning(const std::string& text)
{
    const QString question = QString::fromStdString(text) +
                             QStringLiteral("\n\nDo you want to continue processing the file ?");
    // Only No ends the read; any other result of the box counts as consent.
    return utMessageBox(question, MB_YESNO | MB_ICONWARNING, QStringLiteral("Warning!")) != IDNO;
}
