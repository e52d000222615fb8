/*
 * Walks a project file from its version stream to its application data and hands each section to a
 * virtual operation that a derived reader may override. ReadProjectFile opens the file, runs Walk
 * and turns exceptions into one reported failure; Walk enters and leaves the storages in step,
 * since streams are looked up in the current one. The header and the path are the state that
 * outlives a completed walk, until Close clears them.
 */
#include "io/ioY3dFile.h"

#include "machining/mcMaterialBlock.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "resources/kfxStringTable.h"
#include "util/utClassData.h"
#include "util/utMessageBox.h"
#include "util/utOleStreamFile.h"
#include "util/utParameterList.h"
#include "util/utSSFile.h"

#include <array>
#include <cmath>
#include <memory>

namespace {

// The header's keys and their types.
struct HeaderKey
{
    const char* name;
    utParameterType type;
};
// The array size must match the rows: with a row too few, the last entry would hold a null name,
// which CheckHeader would then look up.
constexpr std::array<HeaderKey, 8> kHeaderKeys = {{
    {"ParametersVersion", UTP_INT},
    {"ProgramName", UTP_STRING},
    {"ProgramVersion", UTP_STRING},
    {"BuildDate", UTP_STRING},
    {"Author", UTP_STRING},
    {"ProductId", UTP_INT},
    {"MajorVersion", UTP_INT},
    {"MinorVersion", UTP_INT},
}};

// The string of each failure kind's line (kind 0 has an empty line).
constexpr std::array<unsigned, 5> kKindStrings = {501, 502, 503, 504, 505};

// A stream of the current storage read through an archive; false when the stream does not open. The body's
// exceptions pass through.
template <class Body> bool ReadStream(utSSFile& file, const QString& name, Body&& body)
{
    // Declared before the archive, so that it is destroyed after it when the body throws.
    utOleStreamFile stream;
    if (!file.OpenStream(name, stream, ioY3dFile::kReadMode))
        return false;
    fwArchive ar(&stream, fwArchive::load);
    body(ar);
    ar.Close();
    stream.Close();
    return true;
}

// Two int32 values of a section's information stream.
struct IntPair
{
    int32_t first = 0;
    int32_t second = 0;
};

// When the stream does not open, the pair keeps its earlier values and the result is false.
bool ReadIntPair(utSSFile& file, const QString& name, IntPair& out)
{
    return ReadStream(file, name, [&](fwArchive& ar) { ar >> out.first >> out.second; });
}

// A material block whose sizes are numbers and whose origins are ones the program knows: the caller compares it
// with the job's.
bool IsSoundBlock(const mcMaterialBlock& block)
{
    // The origins come from a file and may hold numbers outside their enumerations. The range
    // tests rely on the enumerator order, with BLC and Z_TOP lowest and CENTRE and Z_BOTTOM
    // highest, so an origin added outside these ends would be refused.
    const geBox3& box = block.GetBox();
    for (double v : {box.MinX(), box.MinY(), box.MinZ(), box.MaxX(), box.MaxY(), box.MaxZ()})
        if (!std::isfinite(v))
            return false;
    return block.GetXYOrigin() >= BLC && block.GetXYOrigin() <= CENTRE && block.GetZOrigin() >= Z_TOP &&
           block.GetZOrigin() <= Z_BOTTOM;
}

} // namespace

ioY3dFile::ioY3dFile() = default;

ioY3dFile::~ioY3dFile()
{
    delete m_header;
}

bool ioY3dFile::CheckHeader(const utParameterList* header)
{
    if (!header)
        return false;
    for (const HeaderKey& key : kHeaderKeys)
        if (!header->ParameterExists(QString::fromLatin1(key.name), key.type))
            return false;
    return true;
}

// Takes ownership of the file object, so the caller must have released it; null just resets the
// path and the header.
void ioY3dFile::Close(utSSFile* file)
{
    if (file) {
        file->Close();
        delete file;
    }
    m_path.clear();
    delete m_header;
    m_header = nullptr;
}

bool ioY3dFile::ReadProjectFile(const QString& path, mcMaterialBlock* block)
{
    // 1.
    Close(nullptr);
    m_path = path;
    auto file = std::make_unique<utSSFile>();
    if (!file->Open(path, kReadMode)) {
        ReportError(kErrorOpenRead, kCodeOpen);
        return false;
    }
    bool completed = false;
    try {
        completed = Walk(*file, block);
    } catch (...) {
        // A damaged or truncated stream, a class the archive does not know, memory that could not be had.
        ReportError(kErrorRead, kCodeException);
    }
    // Every failure has been reported by now, which must come first: ReportError prints m_path,
    // and Close empties it.
    if (!completed) {
        Close(file.release());
        return false;
    }
    // The file is done with; the header and the path stay for the caller.
    file->Close();
    return true;
}

bool ioY3dFile::Walk(utSSFile& file, mcMaterialBlock* block)
{
    const auto fail = [this](int kind, int code) {
        ReportError(kind, code);
        return false;
    };

    // 2. The format version and the header.
    int32_t version = 0;
    std::unique_ptr<utParameterList> header;
    // A body that throws, here or in any later stream, leaves Walk by way of the catch in
    // ReadProjectFile, so the walk itself needs no clean-up; unique_ptr frees objects read only in
    // part.
    if (!ReadStream(file, QStringLiteral("Version"), [&](fwArchive& ar) {
            ar >> version;
            header.reset(ar.ReadObjectOf<utParameterList>());
        }))
        return fail(kErrorWrite, kCodeNoVersion);

    // 3.
    if (!CheckHeader(header.get()))
        return fail(kErrorVersion, kCodeHeader);
    // The member owns the header before DoSerialize sees it, so a refusal needs no delete here:
    // the closing after the failed walk removes it.
    m_header = header.release();
    bool reported = false;
    if (!DoSerialize(version, m_header, &reported)) {
        // The operation may have shown its own message; without this test the user would get two.
        if (!reported)
            ReportError(kErrorVersion, kCodeHeader);
        return false;
    }

    // 4. The material block.
    if (file.OpenStorage(QStringLiteral("MaterialData"), kReadMode)) {
        // The result is ignored on purpose: a file without this stream leaves the caller's block
        // as it was.
        if (block)
            ReadStream(file, QStringLiteral("MaterialBlock"), [&](fwArchive& ar) {
                int32_t blockVersion = 0;
                ar >> blockVersion;
                std::unique_ptr<mcMaterialBlock> read(ar.ReadObjectOf<mcMaterialBlock>());
                // The check comes before the copy, so a damaged block never reaches the caller;
                // the throw ends as a read error with kCodeException.
                if (read && !IsSoundBlock(*read))
                    throw fwTextException("ioY3dFile::ReadProjectFile - damaged material block");
                if (read)
                    *block = *read;
            });
        if (!ReadMaterialData(file))
            return fail(kErrorRead, kCodeMaterialData);
        file.CloseStorage();
    }

    // 5. The model information.
    if (file.OpenStorage(QStringLiteral("ModelData"), kReadMode)) {
        if (file.OpenStorage(QStringLiteral("ReliefData"), kReadMode)) {
            int32_t first = 0;
            int32_t second = 0;
            bool flag = false;
            if (!ReadStream(file, QStringLiteral("ReliefInfo"), [&](fwArchive& ar) { ar >> first >> second >> flag; }))
                return fail(kErrorRead, kCodeNoReliefInfo);
            if (!ReadReliefInfo(file, first, second, flag))
                return fail(kErrorWrite, kCodeModelInfo);
            file.CloseStorage();
        }
        if (file.OpenStorage(QStringLiteral("TriangleModelData"), kReadMode)) {
            IntPair info;
            if (!ReadIntPair(file, QStringLiteral("TriangleModelInfo"), info))
                return fail(kErrorRead, kCodeNoTriangleModelInfo);
            if (!ReadTriangleModelInfo(file, info.first, info.second))
                return fail(kErrorRead, kCodeModelInfo);
            file.CloseStorage();
        }
        file.CloseStorage();
    }

    // 6. The machining data; a storage without its information stream is passed over.
    if (file.OpenStorage(QStringLiteral("MachiningData"), kReadMode)) {
        // Taken inside "MachiningData", so the closing loop also leaves that storage. With a depth
        // of 1 here and a reader returning from its own storage at depth 2, the loop closes twice
        // and ends at 0.
        const int depth = file.GetDepth();
        IntPair info;
        if (ReadIntPair(file, QStringLiteral("MachiningDataInfo"), info) &&
            !ReadMachiningData(file, info.first, info.second))
            return fail(kErrorRead, kCodeMachiningData);
        // A reader may leave a storage of its own open.
        while (file.GetDepth() >= depth)
            file.CloseStorage();
    }

    // 7.
    if (file.OpenStorage(QStringLiteral("RotaryMachiningData"), kReadMode)) {
        IntPair info;
        // The order of the operands matters: the operation is called only when both numbers were
        // read, and only its refusal is a failure.
        if (ReadIntPair(file, QStringLiteral("RotaryMachiningDataInfo"), info) &&
            !ReadRotaryMachiningData(file, info.first, info.second))
            return fail(kErrorRead, kCodeMachiningData);
        file.CloseStorage();
    }

    // 8.
    if (file.OpenStorage(QStringLiteral("ClassData"), kReadMode)) {
        std::unique_ptr<utClassData> classData;
        const bool present = ReadStream(file, QStringLiteral("DefaultData"), [&](fwArchive& ar) {
            int32_t dataVersion = 0;
            ar >> dataVersion;
            classData.reset(ar.ReadObjectOf<utClassData>());
        });
        // The release passes ownership to TakeClassData even when it then refuses, so an override
        // must keep or delete the object; it may also be null.
        if (present && !TakeClassData(classData.release()))
            return fail(kErrorRead, kCodeClassData);
        file.CloseStorage();
    }

    // 9.
    if (!file.OpenStorage(QStringLiteral("ApplicationData"), kReadMode))
        return fail(kErrorRead, kCodeNoApplicationData);
    if (!ReadApplicationData(file))
        return fail(kErrorRead, kCodeApplicationData);
    file.CloseStorage();
    return true;
}

// Refuses, so a reader that does not override this can complete no walk.
bool ioY3dFile::DoSerialize(int, utParameterList*, bool* reported)
{
    if (reported)
        *reported = false;
    return false;
}

bool ioY3dFile::ReadReliefInfo(utSSFile&, int, int, bool)
{
    return true;
}

bool ioY3dFile::ReadTriangleModelInfo(utSSFile&, int, int)
{
    return true;
}

bool ioY3dFile::ReadMachiningData(utSSFile&, int, int)
{
    return true;
}

bool ioY3dFile::ReadRotaryMachiningData(utSSFile&, int, int)
{
    return true;
}

// An override that does not call this one takes over the duty to delete.
bool ioY3dFile::TakeClassData(utClassData* data)
{
    delete data;
    return true;
}

bool ioY3dFile::ReadMaterialData(utSSFile&)
{
    return true;
}

bool ioY3dFile::ReadApplicationData(utSSFile&)
{
    return true;
}

// Kinds count from 1 and the table from 0, so kind 3 loads string 503. Kind 5 with code 1 shows
// string 505, an empty line, the path, and "[1]" on the last line.
void ioY3dFile::ReportError(int kind, int code)
{
    QString text;
    if (kind > 0 && kind <= int(kKindStrings.size()))
        text = kfxLoadString(kKindStrings[size_t(kind - 1)]);
    else if (kind != kErrorNone)
        text = QStringLiteral("Internal Error");
    text += QStringLiteral("\r\n\r\n") + m_path + QStringLiteral("\r\n[%1]").arg(code);
    utMessageBox(text, MB_USERICON);
}
