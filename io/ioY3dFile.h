#pragma once
// The sibling 3D product's project file (".y3d"): a compound file whose storages and streams are walked in a fixed
// order, each section handed to a virtual operation. The base accepts every section but the header; a reader
// derives from it and keeps what it wants of the file.
//
// The walk (ReadProjectFile), everything else in the file ignored:
//   "Version" (needed)            int32 format version, the header (a utParameterList object)
//   "MaterialData"/"MaterialBlock" int32 version, an mcMaterialBlock object: copied into the caller's block
//   "ModelData"/"ReliefData"      stream "ReliefInfo" (needed there): int32, int32, bool
//   "ModelData"/"TriangleModelData" stream "TriangleModelInfo" (needed there): int32, int32
//   "MachiningData"               stream "MachiningDataInfo": int32 format, int32 kind (ReadMachiningData)
//   "RotaryMachiningData"         stream "RotaryMachiningDataInfo": int32, int32
//   "ClassData"/"DefaultData"     int32 version, a utClassData object (TakeClassData)
//   "ApplicationData" (needed)    nothing read
// Every storage and stream is opened for reading; every stream is read through an archive with a 4096-byte buffer.
// A failure shows one message (ReportError) naming the kind, the file and a code, and leaves the file as it was.

#include <QString>

class mcMaterialBlock;
class utClassData;
class utParameterList;
class utSSFile;

class ioY3dFile
{
public:
    // The failure kinds of ReportError.
    enum ErrorKind
    {
        kErrorNone = 0,
        kErrorOpenRead = 1,
        kErrorOpenWrite = 2,
        kErrorVersion = 3,
        kErrorWrite = 4,
        kErrorRead = 5,
    };

    // The codes of ReportError: where the walk stopped.
    enum ErrorCode
    {
        kCodeException = 1,
        kCodeOpen = 100,
        kCodeHeader = 200,
        kCodeNoVersion = 300,
        kCodeNoReliefInfo = 600,
        kCodeNoTriangleModelInfo = 800,
        kCodeModelInfo = 801,
        kCodeMachiningData = 1200,
        kCodeClassData = 1410,
        kCodeMaterialData = 1700,
        kCodeNoApplicationData = 1800,
        kCodeApplicationData = 1900,
    };

    // How every storage and stream of the file is opened: read-only, exclusive.
    static constexpr unsigned kReadMode = 16;

    ioY3dFile();
    virtual ~ioY3dFile();
    ioY3dFile(const ioY3dFile&) = delete;
    ioY3dFile& operator=(const ioY3dFile&) = delete;

    // Walks the file at `path`; a material block found in it is copied into `block` when one is given. True when
    // the walk completed; on failure the message has been shown and the file closed. After a completed walk the
    // header and the path stay until the next Close.
    bool ReadProjectFile(const QString& path, mcMaterialBlock* block);

    // True when every header key is present with its type (names without regard to case); false for null.
    static bool CheckHeader(const utParameterList* header);

    // Closes the file and deletes the utSSFile, empties the path and deletes the header. The file on disk is
    // never changed.
    void Close(utSSFile* file);

    const QString& GetPath() const { return m_path; }
    // The header of the last completed walk, or null.
    const utParameterList* GetHeader() const { return m_header; }

protected:
    // Accepts or refuses the header; `reported` tells that the operation showed its own message. The base
    // refuses without a message.
    virtual bool DoSerialize(int version, utParameterList* header, bool* reported);
    // The sections; `file` stands in the section's storage. The base accepts each.
    virtual bool ReadReliefInfo(utSSFile& file, int first, int second, bool flag);
    virtual bool ReadTriangleModelInfo(utSSFile& file, int first, int second);
    virtual bool ReadMachiningData(utSSFile& file, int format, int kind);
    virtual bool ReadRotaryMachiningData(utSSFile& file, int first, int second);
    // Receives the class data and owns it; the base deletes it.
    virtual bool TakeClassData(utClassData* data);
    virtual bool ReadMaterialData(utSSFile& file);
    virtual bool ReadApplicationData(utSSFile& file);
    // Shows the kind's line, the file's path and the code in the program's message box.
    virtual void ReportError(int kind, int code);

private:
    // The walk after the file opened; false after a failure was reported. Archive failures throw.
    bool Walk(utSSFile& file, mcMaterialBlock* block);

    QString m_path;
    utParameterList* m_header = nullptr;
};
