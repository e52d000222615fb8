#pragma once
// The reader of a 3D project file's machining data: the header of a product that made machining data, the
// material block and the first machining set (its relief, boundary and toolpaths, and the units they are in).
// It reads the file as it is built and keeps the objects it read. A caller takes them over by taking the relief
// and the boundary (the reader's pointers become null) and emptying the toolpath list; what is left is deleted
// with the reader. Nothing of a failed reader is to be used.

#include "io/ioY3dFile.h"

#include <vector>

class mcToolpath;
class rlfDrawableRelief;
class vdContourGroup;

class ioY3dDataReader : public ioY3dFile
{
public:
    // The header's products that carry machining data, and the newest major version read.
    static constexpr int kProductIds[] = {5, 6, 9};
    static constexpr int kMaxMajorVersion = 1;
    // The version of the header stream and of every stream of a machining set.
    static constexpr int kFormatVersion = 1;
    // The kinds of machining data that hold a set (0: none).
    static constexpr int kMaxMachiningKind = 4;
    // Message shown for a stream of a later version.
    static constexpr unsigned kNewerVersionString = 506;

    // Reads the file at `path` at once; `block`, when given, receives the file's material block when it has one.
    ioY3dDataReader(const QString& path, mcMaterialBlock* block);
    ~ioY3dDataReader() override;

    bool HasFailed() const { return m_failed; }
    // Reading order: "Roughing_0", "Finishing_0", "CutOut_0"; owned by the reader while they are in the list.
    std::vector<mcToolpath*>& GetToolpaths() { return m_toolpaths; }
    const std::vector<mcToolpath*>& GetToolpaths() const { return m_toolpaths; }
    const rlfDrawableRelief* GetRelief() const { return m_relief; }
    const vdContourGroup* GetBoundary() const { return m_boundary; }
    // Non-zero: the machining data is in millimetres; 0 until the set's side information was read.
    int GetUnitsFlag() const { return m_unitsFlag; }

    // The caller takes the object over; the reader keeps null.
    rlfDrawableRelief* TakeRelief();
    vdContourGroup* TakeBoundary();

protected:
    bool DoSerialize(int version, utParameterList* header, bool* reported) override;
    bool ReadMachiningData(utSSFile& file, int format, int kind) override;

private:
    // Reads a set's stream version; a later one shows the message and refuses.
    static bool CheckStreamVersion(int version);

    std::vector<mcToolpath*> m_toolpaths;
    rlfDrawableRelief* m_relief = nullptr;
    vdContourGroup* m_boundary = nullptr;
    int m_unitsFlag = 0;
    bool m_failed = false;
};
