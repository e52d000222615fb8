/*
 * Keeps the relief, boundary and toolpaths of one machining set while the base class walks the
 * project file. The constructor runs the whole walk; the base calls back DoSerialize to judge the
 * header and later ReadMachiningData to load the set. Objects stay owned here until a caller takes
 * them, and whatever remains goes with the reader.
 */
#include "io/ioY3dDataReader.h"

#include "geometry/vdContourGroup.h"
#include "machining/mcToolpath.h"
#include "platform/fw/fwArchive.h"
#include "util/utMessageBox.h"
#include "util/utOleStreamFile.h"
#include "util/utParameterList.h"
#include "util/utSSFile.h"
#include "view3d/rlfDrawableRelief.h"

#include <algorithm>
#include <memory>

namespace {

// The one machining set read, whatever the kind says.
constexpr int kMachiningSet = 0;

// The set's toolpath streams, in reading order.
constexpr const char* kToolpathStreams[] = {"Roughing_0", "Finishing_0", "CutOut_0"};

} // namespace

// Calling the walk from the constructor body works because the base and the members are already
// set up and virtual calls reach this class's overrides; those of a class derived from this one
// would not be reached.
ioY3dDataReader::ioY3dDataReader(const QString& path, mcMaterialBlock* block)
{
    m_failed = !ReadProjectFile(path, block);
}

ioY3dDataReader::~ioY3dDataReader()
{
    delete m_relief;
    delete m_boundary;
    // A toolpath that a caller keeps must have left the list by now, or it is deleted twice.
    for (mcToolpath* toolpath : m_toolpaths)
        delete toolpath;
}

rlfDrawableRelief* ioY3dDataReader::TakeRelief()
{
    rlfDrawableRelief* relief = m_relief;
    m_relief = nullptr;
    return relief;
}

vdContourGroup* ioY3dDataReader::TakeBoundary()
{
    vdContourGroup* boundary = m_boundary;
    m_boundary = nullptr;
    return boundary;
}

bool ioY3dDataReader::DoSerialize(int version, utParameterList* header, bool* reported)
{
    *reported = false;
    if (version != kFormatVersion || !header)
        return false;
    // The default -1 is in no product list, so a header without the id is refused. Product 6 with
    // major version 1 passes; product 6 with major version 2, or product 7, does not.
    const int productId = header->GetInt(QStringLiteral("ProductId"), -1, false);
    const int majorVersion = header->GetInt(QStringLiteral("MajorVersion"), -1, false);
    return std::find(std::begin(kProductIds), std::end(kProductIds), productId) != std::end(kProductIds) &&
           majorVersion <= kMaxMajorVersion;
}

bool ioY3dDataReader::CheckStreamVersion(int version)
{
    if (version == kFormatVersion)
        return true;
    utMessageBoxId(kNewerVersionString, MB_USERICON);
    return false;
}

bool ioY3dDataReader::ReadMachiningData(utSSFile& file, int format, int kind)
{
    // 1.
    if (format != kFormatVersion)
        return false;
    if (kind == 0)
        return true;
    if (kind < 1 || kind > kMaxMachiningKind)
        return false;

    // 2.
    if (!file.OpenStorage(QString::asprintf("MachiningData_%d", kMachiningSet), kReadMode))
        return false;

    // 3. The optional streams: each begins with its version, and the first of a later version ends the read.
    const auto readOptional = [&](const char* name, auto&& body) {
        utOleStreamFile stream;
        // A missing stream counts as success, which is what makes it optional; only a refused
        // version returns false.
        if (!file.OpenStream(QString::fromLatin1(name), stream, kReadMode))
            return true;
        fwArchive ar(&stream, fwArchive::load);
        int32_t version = 0;
        ar >> version;
        if (!CheckStreamVersion(version))
            return false;
        body(ar);
        ar.Close();
        return true;
    };
    if (!readOptional("Relief", [&](fwArchive& ar) {
            std::unique_ptr<rlfDrawableRelief> relief(ar.ReadObjectOf<rlfDrawableRelief>());
            delete m_relief;
            m_relief = relief.release();
        }))
        return false;
    if (!readOptional("Boundary", [&](fwArchive& ar) {
            std::unique_ptr<vdContourGroup> boundary(ar.ReadObjectOf<vdContourGroup>());
            delete m_boundary;
            m_boundary = boundary.release();
        }))
        return false;
    for (const char* name : kToolpathStreams)
        if (!readOptional(name, [&](fwArchive& ar) {
                // The local owner holds the toolpath until push_back has succeeded, so an
                // exception while the list grows does not leak it.
                std::unique_ptr<mcToolpath> toolpath(ar.ReadObjectOf<mcToolpath>());
                if (toolpath) {
                    m_toolpaths.push_back(toolpath.get());
                    toolpath.release();
                }
            }))
            return false;

    // 4. The side information, which must be there.
    bool sideRead = false;
    // Because readOptional also returns true for a missing stream, these flags are what make this
    // one compulsory.
    bool sideAccepted = false;
    const bool versionAccepted = readOptional("MachiningSideInfo", [&](fwArchive& ar) {
        sideRead = true;
        QString ignoredText;
        int32_t ignoredValue = 0;
        int32_t unitsFlag = 0;
        int32_t last = 0;
        // The archive is read in sequence, so the two unused values must be extracted to reach the
        // units flag.
        ar >> ignoredText >> ignoredValue >> unitsFlag >> last;
        m_unitsFlag = unitsFlag;
        sideAccepted = last == 0;
    });
    if (!versionAccepted || !sideRead || !sideAccepted)
        return false;

    // 5.
    file.CloseStorage();
    return true;
}
