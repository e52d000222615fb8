#include "util/utSSFile.h"

#include "util/utOleStreamFile.h"

#ifdef KFX_FUZZ_BUILD
#include <sanitizer/lsan_interface.h>
#endif

// The gsf headers that do not bring in GIO, whose `signals` members clash with Qt's keyword.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <mutex>

// A storage or stream of a file being written. Children keep the order in which they were created; the
// file's directory receives them in that order when the file is written.
struct utSSFile::Node
{
    QString name;
    QString folded; // the name in the case used to compare names
    bool storage = false;
    std::vector<std::shared_ptr<Node>> children;
    std::shared_ptr<std::vector<uint8_t>> data; // the bytes of a stream
    std::shared_ptr<utSSFileOutput> output;     // a stream written in one pass
};

namespace {

Q_LOGGING_CATEGORY(lcStorage, "kerfix.storage", QtWarningMsg)

constexpr uint32_t kAccessMask = 0x3;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Stream bytes go to gsf in pieces of this size.
constexpr size_t kWritePiece = size_t(1) << 20;

// libgsf reports damaged files through GLib's log as well as through its results; the results are what
// this class passes on, so the log lines go to a debug category instead of the terminal.
void GsfLogHandler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    qCDebug(lcStorage, "%s (level %d): %s", domain ? domain : "libgsf", int(level & G_LOG_LEVEL_MASK),
            message ? message : "");
}

void EnsureGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        const GLogLevelFlags levels = GLogLevelFlags(G_LOG_LEVEL_MASK & ~G_LOG_LEVEL_ERROR);
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:utils"})
            g_log_set_handler(domain, levels, GsfLogHandler, nullptr);
    });
}

// Compound files compare names by the upper case of each UTF-16 unit.
QString FoldName(const QString& name)
{
    QString folded = name;
    for (QChar& c : folded)
        c = c.toUpper();
    return folded;
}

bool PathUsable(const QString& path)
{
    return !path.isEmpty() && path.size() <= utSSFile::kMaxPathLength;
}

uint32_t Access(uint32_t mode)
{
    return mode & kAccessMask;
}

bool HasWriteAccess(uint32_t mode)
{
    return Access(mode) == STGM_WRITE || Access(mode) == STGM_READWRITE;
}

// The flags that only make sense when a file is created.
bool HasCreationFlags(uint32_t mode)
{
    return (mode & (STGM_CREATE | STGM_CONVERT)) != 0;
}

GsfInfile* OpenCompoundFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    GError* err = nullptr;
    GsfInput* input = gsf_input_stdio_new(name.constData(), &err);
    if (!input) {
        g_clear_error(&err);
        return nullptr;
    }
    GsfInfile* root = nullptr;
    {
#ifdef KFX_FUZZ_BUILD
        // libgsf 1.14.50 loses the directory entries it has read when a later entry of a damaged directory has an
        // unknown type: the library's own leak, inside this call. The fuzz targets would need whole allocation
        // stacks (slow, as GLib has no frame pointers) to suppress it by name, so their leak checker skips what
        // this one call allocates; the unit tests still check our handling of the objects it returns.
        __lsan::ScopedDisabler libraryLeaks;
#endif
        root = gsf_infile_msole_new(input, &err);
    }
    g_object_unref(input);
    if (!root) {
        g_clear_error(&err);
        return nullptr;
    }
    return root;
}

// gsf warns without a log domain when a child of a damaged file cannot be opened; the caller sees the
// failure in the result, so the warning goes to the debug category while one of those calls runs.
class QuietGsfChildren
{
public:
    QuietGsfChildren()
        : m_id(g_log_set_handler(nullptr, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL), GsfLogHandler,
                                 nullptr))
    {
    }
    ~QuietGsfChildren() { g_log_remove_handler(nullptr, m_id); }
    QuietGsfChildren(const QuietGsfChildren&) = delete;
    QuietGsfChildren& operator=(const QuietGsfChildren&) = delete;

private:
    guint m_id;
};

GsfInput* GsfChild(GsfInfile* storage, size_t index)
{
    QuietGsfChildren quiet;
    return gsf_infile_child_by_index(storage, int(index));
}

bool IsGsfStorage(GsfInput* input)
{
    return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

QString GsfChildName(GsfInfile* storage, int index)
{
    const char* name = gsf_infile_name_by_index(storage, index);
    return name ? QString::fromUtf8(name) : QString();
}

bool WriteStreamBytes(GsfOutput* out, const std::vector<uint8_t>& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const size_t piece = std::min(kWritePiece, data.size() - done);
        if (!gsf_output_write(out, piece, data.data() + done))
            return false;
        done += piece;
    }
    return true;
}

} // namespace

utSSFile::utSSFile() = default;

utSSFile::~utSSFile()
{
    Close();
}

bool utSSFile::IsValidName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c.unicode() == 0)
            return false;
        // Names travel to the file as UTF-8: an unpaired surrogate could not come back as it was.
        if (c.isHighSurrogate()) {
            if (i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool utSSFile::Open(const QString& path, uint32_t mode)
{
    Close();
    EnsureGsf();
    if (!PathUsable(path) || Access(mode) != STGM_READ || HasCreationFlags(mode))
        return false;
    if (!QFileInfo(path).isFile())
        return false;
    GsfInfile* root = OpenCompoundFile(path);
    if (!root)
        return false;

    m_root = root;
    g_object_ref(root);
    m_stack.push_back(Level{root, nullptr, false});
    m_open = true;
    m_writing = false;
    m_path = path;
    return true;
}

namespace {

// The time this program started (near enough: when this file's statics were made).
const QDateTime g_programStart = QDateTime::currentDateTimeUtc();
// How long a temporary save file must have gone unwritten before it is taken for a killed save's.
constexpr int kStaleSaveQuietSeconds = 600;

} // namespace

int utSSFile::RemoveStaleSaveFiles(const QString& folder, const QDateTime& before)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.gsf-save-[A-Za-z0-9]{6}$"));
    // Another program's save into the same folder may have started before this program did: a file it still
    // writes is recent, so only files left alone for a while count as stale.
    const QDateTime quietSince = QDateTime::currentDateTimeUtc().addSecs(-kStaleSaveQuietSeconds);
    const QDateTime limit = before.isValid() ? before : std::min(g_programStart, quietSince);
    QDir dir(folder);
    int removed = 0;
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral(".gsf-save-*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries)
        if (pattern.match(entry.fileName()).hasMatch() && entry.lastModified() < limit &&
            QFile::remove(entry.absoluteFilePath()))
            ++removed;
    return removed;
}

bool utSSFile::Create(const QString& path, uint32_t mode)
{
    Close();
    EnsureGsf();
    if (!PathUsable(path) || !HasWriteAccess(mode) || (mode & STGM_CONVERT))
        return false;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        if (!(mode & STGM_CREATE))
            return false;
        if (info.exists() && (!info.isFile() || !info.isWritable()))
            return false;
    }

    RemoveStaleSaveFiles(info.absolutePath());
    // gsf writes to a temporary file in the target's folder and renames it over the target when the
    // output is closed without an error; an output closed with an error removes its temporary file.
    const QByteArray name = QFile::encodeName(path);
    GError* err = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(name.constData(), &err);
    if (!sink) {
        g_clear_error(&err);
        return false;
    }

    m_sink = sink;
    m_rootNode = std::make_shared<Node>();
    m_rootNode->storage = true;
    m_stack.push_back(Level{nullptr, m_rootNode, true});
    m_open = true;
    m_writing = true;
    m_path = path;
    return true;
}

void utSSFile::ReleaseStack()
{
    while (!m_stack.empty()) {
        if (m_stack.back().storage)
            g_object_unref(m_stack.back().storage);
        m_stack.pop_back();
    }
}

bool utSSFile::Close()
{
    if (!m_open)
        return true;
    bool ok = true;
    if (m_writing)
        ok = m_onePass ? FinishOnePass(false) : WriteFile();
    ReleaseStack();
    m_rootNode.reset();
    if (m_root) {
        g_object_unref(m_root);
        m_root = nullptr;
    }
    if (m_sink) {
        g_object_unref(m_sink);
        m_sink = nullptr;
    }
    m_open = false;
    m_writing = false;
    m_onePass = false;
    m_onePassFailed = false;
    m_path.clear();
    return ok;
}

bool utSSFile::CreateInOnePass(const QString& path, uint32_t mode)
{
    if (!Create(path, mode))
        return false;
    m_ole = gsf_outfile_msole_new(m_sink);
    if (!m_ole) {
        Abort();
        return false;
    }
    m_onePass = true;
    m_stack.back().outfile = m_ole;
    g_object_ref(m_ole);
    return true;
}

void utSSFile::FinishStream()
{
    if (!m_stream)
        return;
    if (m_stream->output) {
        if (!gsf_output_close(m_stream->output))
            m_stream->failed = true;
        g_object_unref(m_stream->output);
        m_stream->output = nullptr;
    }
    if (m_stream->failed)
        m_onePassFailed = true;
    m_stream.reset();
}

bool utSSFile::FinishOnePass(bool abort)
{
    FinishStream();
    if ((abort || m_onePassFailed) && m_sink && !gsf_output_error(m_sink))
        gsf_output_set_error(m_sink, 0, abort ? "aborted" : "the compound file could not be written");
    // Storages from the innermost out; the root's reference is the file's own.
    bool ok = !abort && !m_onePassFailed;
    for (auto level = m_stack.rbegin(); level != m_stack.rend(); ++level) {
        if (!level->outfile)
            continue;
        if (level->outfile != m_ole)
            ok = gsf_output_close(GSF_OUTPUT(level->outfile)) && ok;
        g_object_unref(level->outfile);
        level->outfile = nullptr;
    }
    if (m_ole) {
        // Closing the root writes the directory and the allocation tables and then closes the sink, which renames
        // the temporary file over the target (or removes it after an error).
        if (!gsf_output_is_closed(GSF_OUTPUT(m_ole)))
            ok = gsf_output_close(GSF_OUTPUT(m_ole)) && ok;
        g_object_unref(m_ole);
        m_ole = nullptr;
    }
    if (m_sink && !gsf_output_is_closed(m_sink)) {
        gsf_output_set_error(m_sink, 0, "the compound file could not be completed");
        gsf_output_close(m_sink);
        ok = false;
    }
    return ok;
}

void utSSFile::Abort()
{
    if (!m_open)
        return;
    if (m_onePass) {
        FinishOnePass(true);
    } else if (m_sink && !gsf_output_is_closed(m_sink)) {
        gsf_output_set_error(m_sink, 0, "aborted");
        gsf_output_close(m_sink);
    }
    m_writing = false; // nothing left to complete
    Close();
}

bool utSSFile::WriteFile()
{
    GsfOutfile* ole = gsf_outfile_msole_new(m_sink);
    if (!ole) {
        gsf_output_set_error(m_sink, 0, "the compound file cannot be started");
        gsf_output_close(m_sink);
        return false;
    }

    // Depth first, in creation order; every child is closed before its parent.
    struct Writer
    {
        static bool Children(GsfOutfile* parent, const Node& node)
        {
            for (const std::shared_ptr<Node>& child : node.children) {
                const QByteArray name = child->name.toUtf8();
                GsfOutput* out = gsf_outfile_new_child(parent, name.constData(), child->storage);
                if (!out)
                    return false;
                bool ok = child->storage ? Children(GSF_OUTFILE(out), *child) : WriteStreamBytes(out, *child->data);
                ok = gsf_output_close(out) && ok;
                g_object_unref(out);
                if (!ok)
                    return false;
            }
            return true;
        }
    };

    bool ok = false;
    try {
        ok = Writer::Children(ole, *m_rootNode);
    } catch (...) {
        ok = false;
    }
    if (!ok && !gsf_output_error(m_sink))
        gsf_output_set_error(m_sink, 0, "the compound file could not be written");
    // Closing the root writes the directory and the allocation tables and then closes the sink, which
    // renames the temporary file over the target (or removes it after an error).
    const bool closed = gsf_output_close(GSF_OUTPUT(ole));
    ok = ok && closed;
    if (!gsf_output_is_closed(m_sink)) {
        gsf_output_set_error(m_sink, 0, "the compound file could not be completed");
        gsf_output_close(m_sink);
        ok = false;
    }
    g_object_unref(ole);
    return ok;
}

long utSSFile::FindChild(const QString& name) const
{
    if (!m_open || !IsValidName(name))
        return -1;
    const QString folded = FoldName(name);
    const Level& cur = m_stack.back();
    if (cur.node) {
        const auto& children = cur.node->children;
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i]->folded == folded)
                return long(i);
        return -1;
    }
    const int n = gsf_infile_num_children(cur.storage);
    for (int i = 0; i < n; ++i)
        if (FoldName(GsfChildName(cur.storage, i)) == folded)
            return i;
    return -1;
}

std::shared_ptr<utSSFile::Node> utSSFile::AddChild(const QString& name, uint32_t mode)
{
    if (!m_open || !m_writing || !IsValidName(name) || !HasWriteAccess(mode) || (mode & STGM_CONVERT))
        return nullptr;
    Level& cur = m_stack.back();
    if (!cur.writable)
        return nullptr;
    auto& children = cur.node->children;
    const long existing = FindChild(name);
    if (existing >= 0) {
        if (!(mode & STGM_CREATE) || m_onePass)
            return nullptr;
        children.erase(children.begin() + existing);
    }
    if (m_onePass) {
        FinishStream();
        if (!cur.outfile)
            return nullptr;
    }
    auto node = std::make_shared<Node>();
    node->name = name;
    node->folded = FoldName(name);
    children.push_back(node);
    return node;
}

bool utSSFile::CreateStorage(const QString& name, bool enter, uint32_t mode)
{
    const std::shared_ptr<Node> node = AddChild(name, mode);
    if (!node)
        return false;
    node->storage = true;
    GsfOutfile* outfile = nullptr;
    if (m_onePass) {
        GsfOutput* out = gsf_outfile_new_child(m_stack.back().outfile, name.toUtf8().constData(), TRUE);
        if (!out) {
            m_onePassFailed = true;
            return false;
        }
        outfile = GSF_OUTFILE(out);
        if (!enter) {
            if (!gsf_output_close(out))
                m_onePassFailed = true;
            g_object_unref(out);
            outfile = nullptr;
        }
    }
    if (enter)
        m_stack.push_back(Level{nullptr, node, true, outfile});
    return true;
}

bool utSSFile::OpenStorage(const QString& name, uint32_t mode)
{
    const long index = FindChild(name);
    return index >= 0 && EnterStorageAt(size_t(index), mode);
}

bool utSSFile::OpenStorageAt(size_t index, uint32_t mode)
{
    return m_open && EnterStorageAt(index, mode);
}

bool utSSFile::EnterStorageAt(size_t index, uint32_t mode)
{
    if (Access(mode) == kAccessMask || HasCreationFlags(mode))
        return false;
    const Level& cur = m_stack.back();
    if (cur.node) {
        if (m_onePass || index >= cur.node->children.size() || !cur.node->children[index]->storage)
            return false;
        const bool writable = cur.writable && HasWriteAccess(mode);
        if (HasWriteAccess(mode) && !writable)
            return false;
        m_stack.push_back(Level{nullptr, cur.node->children[index], writable});
        return true;
    }
    if (Access(mode) != STGM_READ)
        return false;
    if (index >= size_t(std::max(gsf_infile_num_children(cur.storage), 0)))
        return false;
    GsfInput* child = GsfChild(cur.storage, index);
    if (!child)
        return false;
    if (!IsGsfStorage(child)) {
        g_object_unref(child);
        return false;
    }
    m_stack.push_back(Level{GSF_INFILE(child), nullptr, false});
    return true;
}

bool utSSFile::CloseStorage()
{
    if (!m_open || m_stack.size() <= 1)
        return false;
    if (m_stack.back().storage)
        g_object_unref(m_stack.back().storage);
    if (GsfOutfile* outfile = m_stack.back().outfile) {
        FinishStream();
        if (!gsf_output_close(GSF_OUTPUT(outfile)))
            m_onePassFailed = true;
        g_object_unref(outfile);
    }
    m_stack.pop_back();
    return true;
}

bool utSSFile::CreateStream(const QString& name, utOleStreamFile& stream, uint32_t mode)
{
    stream.Close();
    const std::shared_ptr<Node> node = AddChild(name, mode);
    if (!node)
        return false;
    if (m_onePass) {
        GsfOutput* out = gsf_outfile_new_child(m_stack.back().outfile, name.toUtf8().constData(), FALSE);
        if (!out) {
            m_onePassFailed = true;
            return false;
        }
        node->output = std::make_shared<utSSFileOutput>();
        node->output->output = out;
        m_stream = node->output;
        stream.AttachOutput(node->output, name);
        return true;
    }
    node->data = std::make_shared<std::vector<uint8_t>>();
    stream.AttachData(node->data, Access(mode) == STGM_READWRITE, true, name);
    return true;
}

bool utSSFile::OpenStream(const QString& name, utOleStreamFile& stream, uint32_t mode)
{
    stream.Close();
    const long index = FindChild(name);
    return index >= 0 && OpenStreamAtIndex(size_t(index), stream, mode);
}

bool utSSFile::OpenStreamAt(size_t index, utOleStreamFile& stream, uint32_t mode)
{
    stream.Close();
    return m_open && OpenStreamAtIndex(index, stream, mode);
}

bool utSSFile::OpenStreamAtIndex(size_t index, utOleStreamFile& stream, uint32_t mode)
{
    if (Access(mode) == kAccessMask || HasCreationFlags(mode))
        return false;
    const Level& cur = m_stack.back();
    if (cur.node) {
        if (m_onePass || index >= cur.node->children.size() || cur.node->children[index]->storage)
            return false;
        if (HasWriteAccess(mode) && !cur.writable)
            return false;
        const Node& node = *cur.node->children[index];
        stream.AttachData(node.data, Access(mode) != STGM_WRITE, HasWriteAccess(mode), node.name);
        return true;
    }
    if (Access(mode) != STGM_READ)
        return false;
    if (index >= size_t(std::max(gsf_infile_num_children(cur.storage), 0)))
        return false;
    GsfInput* child = GsfChild(cur.storage, index);
    if (!child)
        return false;
    if (IsGsfStorage(child)) {
        g_object_unref(child);
        return false;
    }
    stream.AttachInput(child, GsfChildName(cur.storage, int(index)));
    return true;
}

std::vector<utSSFile::Entry> utSSFile::GetEntries() const
{
    std::vector<Entry> entries;
    if (!m_open)
        return entries;
    const Level& cur = m_stack.back();
    if (cur.node) {
        for (const std::shared_ptr<Node>& child : cur.node->children) {
            Entry e;
            e.name = child->name;
            e.isStorage = child->storage;
            e.size = child->storage ? 0 : child->data ? child->data->size() : child->output->size;
            e.usable = true;
            entries.push_back(e);
        }
        return entries;
    }
    const int n = gsf_infile_num_children(cur.storage);
    for (int i = 0; i < n; ++i) {
        Entry e;
        e.name = GsfChildName(cur.storage, i);
        if (GsfInput* child = GsfChild(cur.storage, size_t(i))) {
            e.usable = true;
            e.isStorage = IsGsfStorage(child);
            if (!e.isStorage)
                e.size = uint64_t(std::max<gsf_off_t>(gsf_input_size(child), 0));
            g_object_unref(child);
        }
        entries.push_back(e);
    }
    return entries;
}

bool utSSFile::IsStorageFile(const QString& path)
{
    if (!PathUsable(path) || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char head[sizeof kSignature];
    if (file.read(head, sizeof head) != qint64(sizeof head) || std::memcmp(head, kSignature, sizeof head) != 0)
        return false;
    file.close();
    EnsureGsf();
    GsfInfile* root = OpenCompoundFile(path);
    if (!root)
        return false;
    g_object_unref(root);
    return true;
}
