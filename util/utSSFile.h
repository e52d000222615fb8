#pragma once
// The compound (structured-storage) file: the container of job files, font lists and the other files made
// of storages and streams. A utSSFile opens or creates one file and keeps a stack of open storages: the
// root at the bottom, the current storage on top. A reader or writer descends into a storage, works on its
// streams through utOleStreamFile, and climbs back.
//
// A file is either read or written, never changed in place:
// - Open gives a readable file. Opening with write access fails: changing an existing compound file in
//   place is not offered. Write a new file with Create instead.
// - Create gives a writable file. Its storages and streams are kept by this object until Close, which
//   writes the whole file to a temporary file beside the target and puts it in the target's place only
//   when every byte was written. A failed save (full disk, Abort, an error) leaves the target as it was.
//   The destructor closes, and so completes the file: a writer that fails half-way calls Abort.
//
// Names of storages and streams have 1 to 31 UTF-16 units, no '/', '\', ':', '!' and no NUL; they keep
// their case but are looked up case-blind, as the compound-file format compares them. Paths have at most
// 259 characters.
//
// Modes are STGM flag values:
// - the access part (mode & 3) is STGM_READ, STGM_WRITE or STGM_READWRITE; 3 is invalid and fails.
// - Open needs read-only access; Open with STGM_CREATE or STGM_CONVERT fails.
// - Create needs write access; an existing target is replaced only with STGM_CREATE, otherwise Create
//   fails and leaves it alone. STGM_CONVERT is not offered (Create fails).
// - CreateStorage and CreateStream need write access and a current storage that can be written (a created
//   file, and storages of it entered with write access). A name that already exists in the current storage
//   (any case) fails unless the mode holds STGM_CREATE, which removes the old storage or stream first.
// - OpenStorage and OpenStream of a file being read need read-only access; STGM_CREATE and STGM_CONVERT
//   make them fail. In a file being written they open what was created earlier: a stream opened with read
//   access reads what it holds so far, one opened with write access is written from its start (overwriting,
//   growing as needed).
// - The sharing flags and STGM_TRANSACTED/STGM_DIRECT are accepted and change nothing: one object owns the
//   file, and a written file is transacted by nature (nothing reaches the target before Close).
//
// Nothing here throws; every operation reports failure by its result.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _GsfInfile GsfInfile;
typedef struct _GsfOutput GsfOutput;
typedef struct _GsfOutfile GsfOutfile;

class utOleStreamFile;
struct utSSFileOutput;

constexpr uint32_t STGM_DIRECT = 0x00000000;
constexpr uint32_t STGM_TRANSACTED = 0x00010000;
constexpr uint32_t STGM_READ = 0x00000000;
constexpr uint32_t STGM_WRITE = 0x00000001;
constexpr uint32_t STGM_READWRITE = 0x00000002;
constexpr uint32_t STGM_SHARE_DENY_NONE = 0x00000040;
constexpr uint32_t STGM_SHARE_DENY_READ = 0x00000030;
constexpr uint32_t STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr uint32_t STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr uint32_t STGM_FAILIFTHERE = 0x00000000;
constexpr uint32_t STGM_CREATE = 0x00001000;
constexpr uint32_t STGM_CONVERT = 0x00020000;

class utSSFile
{
public:
    // The longest path and the longest storage or stream name, in UTF-16 units.
    static constexpr int kMaxPathLength = 259;
    static constexpr int kMaxNameLength = 31;

    // One child of the current storage.
    struct Entry
    {
        QString name;
        bool isStorage = false;
        uint64_t size = 0;   // bytes of a stream; 0 for a storage
        bool usable = false; // false when the file's record of this child is damaged and cannot be opened
    };

    utSSFile();
    virtual ~utSSFile(); // Close (a file being written is completed)
    utSSFile(const utSSFile&) = delete;
    utSSFile& operator=(const utSSFile&) = delete;

    // Closes any open file, then opens `path` for reading; the root becomes the only and current storage.
    bool Open(const QString& path, uint32_t mode);
    // Closes any open file, then starts a new file at `path` (see above); the root becomes current.
    bool Create(const QString& path, uint32_t mode);
    // Create for a writer that makes the file's storages and streams in their order and writes each stream once,
    // from its start, before it makes the next child or closes the storage: the bytes go to the temporary file as
    // they are written instead of being kept until Close, which still puts the file in the target's place only when
    // it is complete. Such a file refuses what would need the bytes kept: opening a storage or stream of it again,
    // replacing a child (STGM_CREATE on a name already there), reading or seeking its streams, and writing to a
    // stream after the file went on to another child.
    bool CreateInOnePass(const QString& path, uint32_t mode);
    // Releases every storage and closes the file. A file being written is completed and put in place of
    // the target; the result tells whether that succeeded (when it did not, the target is unchanged).
    // True for a file being read and when nothing is open.
    bool Close();
    // Closes without completing: a file being written is discarded and its target left as it was.
    void Abort();

    bool IsOpen() const { return m_open; }
    bool IsWriting() const { return m_open && m_writing; }
    const QString& GetPath() const { return m_path; }
    // Storages open above the root (0 at the root).
    int GetDepth() const { return m_open ? int(m_stack.size()) - 1 : 0; }

    // Creates a storage in the current storage; with `enter` it becomes the current storage, otherwise it
    // stays in the file, empty.
    bool CreateStorage(const QString& name, bool enter, uint32_t mode);
    // Opens a storage of the current storage and makes it current.
    bool OpenStorage(const QString& name, uint32_t mode);
    // Back to the parent storage; false at the root (the file stays open).
    bool CloseStorage();

    // A stream of the current storage, on `stream` (which is closed first if it was open).
    bool CreateStream(const QString& name, utOleStreamFile& stream, uint32_t mode);
    bool OpenStream(const QString& name, utOleStreamFile& stream, uint32_t mode);

    // The children of the current storage, in the order of the file's directory (empty when closed), and
    // the same opening operations by position in that list, for tools that walk a whole file.
    std::vector<Entry> GetEntries() const;
    bool OpenStorageAt(size_t index, uint32_t mode);
    bool OpenStreamAt(size_t index, utOleStreamFile& stream, uint32_t mode);

    // True only for an existing regular file that starts with the compound-file signature and whose
    // header and directory can be read; false for anything else and on every error.
    static bool IsStorageFile(const QString& path);

    // Whether `name` may name a storage or stream.
    static bool IsValidName(const QString& name);

    // The temporary files that a save killed before its rename leaves in the target's folder: regular files
    // named as gsf names them (".gsf-save-" and six letters or digits) last written before `before` (by default
    // before the start of this program and at least ten minutes ago, so that a save of another program running
    // now keeps its file). Removes them; the number removed. Create runs it on the target's folder, so
    // that the next save into a folder tidies it.
    static int RemoveStaleSaveFiles(const QString& folder, const QDateTime& before = QDateTime());

private:
    struct Node; // a storage or stream of a file being written

    // One storage of the stack: a storage of the file being read, or a node of the file being written.
    struct Level
    {
        GsfInfile* storage = nullptr; // one reference held
        std::shared_ptr<Node> node;
        bool writable = false;
        GsfOutfile* outfile = nullptr; // written in one pass: the storage's gsf child (one reference)
    };

    void ReleaseStack();
    bool WriteFile();
    // One pass: closes the gsf child of the stream that takes bytes, if any.
    void FinishStream();
    // One pass: closes what is open and completes the file (false after any failure, or when `abort`).
    bool FinishOnePass(bool abort);
    long FindChild(const QString& name) const;
    // A new child of the current storage of a file being written (an old one of that name replaced when the
    // mode allows); null when it cannot be made.
    std::shared_ptr<Node> AddChild(const QString& name, uint32_t mode);
    bool EnterStorageAt(size_t index, uint32_t mode);
    bool OpenStreamAtIndex(size_t index, utOleStreamFile& stream, uint32_t mode);

    bool m_open = false;
    bool m_writing = false;
    QString m_path;
    GsfInfile* m_root = nullptr; // reading: the file itself (one reference)
    GsfOutput* m_sink = nullptr; // writing: the temporary file beside the target
    std::shared_ptr<Node> m_rootNode;
    bool m_onePass = false;
    bool m_onePassFailed = false;
    GsfOutfile* m_ole = nullptr;              // one pass: the compound file on the sink (one reference)
    std::shared_ptr<utSSFileOutput> m_stream; // one pass: the stream that takes bytes
    std::vector<Level> m_stack;               // the root first, the current storage last
};
