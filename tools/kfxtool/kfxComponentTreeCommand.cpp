// kfxtool component-tree SCRIPT: builds and edits a component tree step by step and prints every step's answer,
// {"steps": [answer | null, ...]}; a bad line fails with "line N: ...".
//
// NAME is a handle; the nodes made here take it as their name (a name of a node read from a file also finds it).
// Detached nodes (the tool holds them until they join the tree):
//   model NAME FILE [mode=M]      a model node owning the model of FILE, given a model record
//   placeholder NAME              a model node without model
//   instance NAME MODEL [mode=M]  an instance of the record node MODEL (one use of its record)
//   group NAME [mode=M]
// Answering true or false: add NAME [to=GROUP] [head], insert NAME after=NAME|nil, detach NAME, delete NAME
// (instances release their use), colour-mode NAME M, tilt|fade NAME X0 Y0 X1 Y1 VALUE, texture NAME PATH,
// validate, combine TARGET OUT [selected] (the model of TARGET combined with the tree, written to OUT).
// Other answers: delete-instances MODEL (the count); get NAME; tree; height X Y (the root queried from unset, null
// unset); preview NAME BUDGET BORDER (null or the picture); save FILE, load FILE (the tree; every handle is
// forgotten), load-node NAME FILE (one node object) -> {"ok", "error"}.
// Answering null: transform NAME A B C D E F (x' = Ax + By + C, y' = Dx + Ey + F, the tree's boxes updated),
// set NAME [visible=B] [selected=B] [mode=M] [zscale=F] [base=H] [colour=R,G,B|none], tilt-enabled NAME 0|1,
// fade-enabled NAME 0|1, bbox (the tree's boxes recomputed).

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxModelFile.h"
#include "tools/kfxtool/kfxScriptLines.h"
#include "util/utNumberScan.h"
#include "util/utUuid.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmInstanceNode.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmModelNode.h"
#include "view3d/cmModelTree.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// Declared ahead because the command object below needs its address, while the function itself
// uses that object for its usage error.
int RunComponentTree(const QStringList& args);
const kfxCommand s_componentTree("component-tree", "component-tree SCRIPT", RunComponentTree);

// Upper limits of the preview step, checked before an image is asked for; the budget ends at
// 16777216 pixels.
constexpr int kMaxPreviewBudget = 1 << 24;
constexpr int kMaxPreviewBorder = 1000;

QJsonValue Number(double v)
{
    // JSON has no infinity or NaN, so such a value is printed as null.
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

QJsonValue Box(const geBox2& b)
{
    if (b.IsInvalid())
        return QJsonValue(QJsonValue::Null);
    return QJsonArray{Number(b.MinX()), Number(b.MinY()), Number(b.MaxX()), Number(b.MaxY())};
}

QJsonValue Points(const gePoint2& a, const gePoint2& b)
{
    if (a.IsInvalid() || b.IsInvalid())
        return QJsonValue(QJsonValue::Null);
    return QJsonArray{Number(a.x), Number(a.y), Number(b.x), Number(b.y)};
}

// The marker for no colour prints as null, the counterpart of colour=none in the set step.
QJsonValue Colour(COLORREF c)
{
    if (c == cmObjectNodeProperties::kNoColour)
        return QJsonValue(QJsonValue::Null);
    return QJsonArray{GetRValue(c), GetGValue(c), GetBValue(c)};
}

// An empty error text means success, so a problem must always carry a text to be seen as one.
QJsonObject Outcome(const QString& error)
{
    return QJsonObject{{QStringLiteral("ok"), error.isEmpty()},
                       {QStringLiteral("error"), error.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(error)}};
}

// The words of a step: positional words and key=value options.
struct Words
{
    QStringList positional;
    std::map<QString, QString> options;
    QStringList flags;

    // Starts at index 1 because word 0 is the name of the step.
    explicit Words(const QStringList& words)
    {
        for (int i = 1; i < words.size(); ++i) {
            // The first equals sign splits the word, so a=b=c gives the key a and the value b=c. A
            // word that begins with the sign has no key and stays positional. When a key is
            // repeated, the last value stays.
            const qsizetype eq = words[i].indexOf(QLatin1Char('='));
            if (eq > 0)
                options[words[i].left(eq)] = words[i].mid(eq + 1);
            else
                positional.push_back(words[i]);
        }
    }
};

bool ParseDouble(const QString& text, double& value)
{
    // Infinity and NaN are refused here, so the steps that take coordinates or amounts need no
    // test of their own.
    return utScanDouble(QStringView(text), value) && std::isfinite(value);
}

bool ParseInt(const QString& text, int& value)
{
    long v = 0;
    // A long may be wider than an int, so the range is tested before the cast cuts it down.
    if (!utScanLong(QStringView(text), v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int(v);
    return true;
}

bool ParseBool(const QString& text, bool& value)
{
    if (text == QLatin1String("1") || text == QLatin1String("true"))
        value = true;
    else if (text == QLatin1String("0") || text == QLatin1String("false"))
        value = false;
    else
        return false;
    return true;
}

// The state of one script run: the tree, the handles by name and the nodes that are outside the
// tree and owned here. Steps pass nodes between these owners, and a pointer from an earlier step
// may have been deleted since, so handles are checked with IsAlive before they are used.
class Session
{
public:
    // The same clearing as for a load: held instances lose their references and record nodes leave
    // the tree before the members are destroyed.
    ~Session() { Reset(nullptr); }

    bool Step(const QStringList& words, QJsonArray& answers, QString& error);

private:
    // The id is kept beside the pointer so that a node can be searched for without reading the
    // pointer, which may refer to a deleted node.
    struct Handle
    {
        UUID id;
        cmObjectNode* node;
    };
    using Answer = std::function<bool(const Words&, QJsonValue&, QString&)>;

    // --- handles ---
    bool IsOwned(const cmObjectNode* node) const
    {
        return std::any_of(m_owned.begin(), m_owned.end(), [&](const auto& n) { return n.get() == node; });
    }
    // Compares addresses only and never dereferences the given node. It counts as alive when it is
    // held here, or when the tree, the records or a held group answer exactly this address for the
    // id.
    bool IsAlive(const UUID& id, const cmObjectNode* node) const
    {
        if (IsOwned(node) || m_tree->FindNode(id) == node || m_tree->GetRecordNode(id) == node)
            return true;
        // The members of a held group are neither in the tree nor in the held list themselves, so
        // each held group is searched as well.
        for (const auto& held : m_owned)
            if (auto* group = fwDynamicCast<cmGroupNode>(held.get()); group && group->FindNode(id, true) == node)
                return true;
        return false;
    }
    cmObjectNode* FindByName(const QString& name) const
    {
        // Depth first, a node before its children, so of several nodes with the same name the
        // first one met is answered. The search begins below the root, which therefore cannot be
        // found by name.
        std::function<cmObjectNode*(cmObjectNode*)> search = [&](cmObjectNode* node) -> cmObjectNode* {
            if (node->name == name)
                return node;
            if (auto* group = fwDynamicCast<cmGroupNode>(node))
                for (cmObjectNode* child : group->GetChildren())
                    if (cmObjectNode* found = search(child))
                        return found;
            return nullptr;
        };
        for (cmObjectNode* child : m_tree->GetRoot().GetChildren())
            if (cmObjectNode* found = search(child))
                return found;
        // Records are searched after the tree and held nodes come last; this order decides between
        // equal names in different places.
        for (const auto& record : m_tree->GetRecords())
            if (record->node)
                if (cmObjectNode* found = search(record->node.get()))
                    return found;
        for (const auto& held : m_owned)
            if (cmObjectNode* found = search(held.get()))
                return found;
        return nullptr;
    }
    cmObjectNode* Lookup(const QString& name, QString& error) const
    {
        // A living handle wins over a node's own name. A dead or unknown handle falls through to
        // the search by name, which is how nodes that came from a file are reached.
        const auto it = m_handles.find(name);
        if (it != m_handles.end() && IsAlive(it->second.id, it->second.node))
            return it->second.node;
        if (cmObjectNode* found = FindByName(name))
            return found;
        error = QStringLiteral("%1: no such node").arg(name);
        return nullptr;
    }
    bool Take(const QString& name, std::unique_ptr<cmObjectNode> node, QString& error)
    {
        // Only a living node blocks its name; the handle of a deleted one is overwritten. When the
        // name is refused, the new node is deleted together with the argument.
        if (m_handles.count(name) && IsAlive(m_handles[name].id, m_handles[name].node)) {
            error = QStringLiteral("%1: the name is taken").arg(name);
            return false;
        }
        // The handle is filled before the node is moved into the list, since the move empties the
        // pointer read here.
        m_handles[name] = {node->id, node.get()};
        m_owned.push_back(std::move(node));
        return true;
    }
    // Sets the handle without holding the node, for a node that already has an owner, such as the
    // model node of a record.
    void Register(const QString& name, cmObjectNode* node) { m_handles[name] = {node->id, node}; }
    // Nodes that joined a group leave the tool's hands.
    void ReleaseJoined()
    {
        // The pointer is released before its slot is erased, because the group now owns the node
        // and erasing alone would delete it. The iterator moves on only when nothing was erased,
        // as erase already answers the next position.
        for (auto it = m_owned.begin(); it != m_owned.end();) {
            if ((*it)->parent && IsParentAlive(**it)) {
                (void)it->release();
                it = m_owned.erase(it);
            } else
                ++it;
        }
    }
    bool IsParentAlive(const cmObjectNode& node) const
    {
        const cmGroupNode* up = node.parent;
        if (!up)
            return false;
        // The root is recognised by its address. Any other parent is searched for by the stored
        // parent id, so a pointer to a deleted group is compared but not read.
        if (up == &m_tree->GetRoot())
            return true;
        return IsAlive(node.parentId, up);
    }
    // A detached node keeps its parent; once that group is gone the parent is cleared.
    void ClearDeadParents()
    {
        // The parent may already be deleted, so its address is only compared: with the root, with
        // the tree's node of that id, and with the held nodes. When none matches, the link is cut
        // before a later step can follow it.
        for (const auto& held : m_owned)
            if (held->parent && held->parent != &m_tree->GetRoot() &&
                m_tree->FindNode(held->parentId) != held->parent &&
                !std::any_of(m_owned.begin(), m_owned.end(), [&](const auto& n) { return n.get() == held->parent; }))
                held->SetParent(nullptr);
    }
    // Releases the record uses of the instances of a subtree outside the tree and deletes it.
    void DeleteOutside(std::unique_ptr<cmObjectNode> node)
    {
        // Visits the whole subtree, since an instance may sit several groups deep. The referenced
        // id is needed to give the use back, so the reference is cleared only afterwards.
        std::function<void(cmObjectNode*)> release = [&](cmObjectNode* n) {
            if (auto* instance = fwDynamicCast<cmInstanceNode>(n)) {
                m_tree->ReleaseUse(instance->GetReferencedId(), true);
                instance->ClearReference();
            }
            if (auto* group = fwDynamicCast<cmGroupNode>(n))
                for (cmObjectNode* child : group->GetChildren())
                    release(child);
        };
        // A node outside the tree has no tree to tell of its end, so the uses are given back by
        // hand on m_tree before the delete.
        if (!node->GetModelTree())
            release(node.get());
        node.reset();
    }
    // Forgets every handle and held node and takes `tree` (a fresh one when null).
    void Reset(std::unique_ptr<cmModelTree> tree)
    {
        // The links of held nodes are cut while the old tree still exists. No uses are given back,
        // unlike in DeleteOutside, because the records go away with their tree.
        for (auto& held : m_owned) {
            held->SetParent(nullptr);
            std::function<void(cmObjectNode*)> clear = [&](cmObjectNode* n) {
                if (auto* instance = fwDynamicCast<cmInstanceNode>(n))
                    instance->ClearReference();
                if (auto* group = fwDynamicCast<cmGroupNode>(n))
                    for (cmObjectNode* child : group->GetChildren())
                        clear(child);
            };
            clear(held.get());
        }
        // Held nodes are deleted and record nodes unlinked before the old tree is replaced, so
        // neither step works on a tree that is gone.
        m_owned.clear();
        m_handles.clear();
        UnlinkRecordNodes();
        // A null argument gives an empty tree, so the steps can use m_tree without testing it.
        m_tree = tree ? std::move(tree) : std::make_unique<cmModelTree>();
    }
    // A record node placed in the tree by `add` would be owned twice: it leaves the tree before the tree goes.
    void UnlinkRecordNodes()
    {
        if (!m_tree)
            return;
        for (const auto& record : m_tree->GetRecords())
            if (record->node)
                while (m_tree->FindNode(record->node->id) == record->node.get())
                    (void)m_tree->DetachNode(record->node->id);
    }

    // With nested on, children are described in full at every depth; otherwise only their names
    // are listed.
    QJsonObject Describe(const cmObjectNode& node, bool nested) const;

    std::unique_ptr<cmModelTree> m_tree = std::make_unique<cmModelTree>();
    // Entries are not removed when a node is deleted, so an entry may be stale until its name is
    // used again or the session is reset.
    std::map<QString, Handle> m_handles;
    // Owns the detached nodes. It is declared after m_tree and so is destroyed before it.
    std::vector<std::unique_ptr<cmObjectNode>> m_owned;

    friend struct Steps;
};

QJsonObject Session::Describe(const cmObjectNode& node, bool nested) const
{
    QJsonObject out;
    out.insert(QStringLiteral("class"), QString::fromLatin1(node.GetRuntimeClass()->m_name));
    out.insert(QStringLiteral("id"), utUuidToString(&node.id));
    out.insert(QStringLiteral("name"), node.name);
    out.insert(QStringLiteral("combineMode"), node.combineMode);
    out.insert(QStringLiteral("placeholder"), node.placeholder);
    out.insert(QStringLiteral("visible"), node.visible);
    out.insert(QStringLiteral("selected"), node.selected);
    out.insert(QStringLiteral("zScale"), Number(node.zScale));
    out.insert(QStringLiteral("baseHeight"), Number(node.baseHeight));
    out.insert(QStringLiteral("scaleFactor"), Number(node.scaleFactor));
    out.insert(QStringLiteral("colourMode"), node.colourMode);
    out.insert(QStringLiteral("colour"), Colour(node.colour));
    out.insert(QStringLiteral("tiltEnabled"), node.tiltEnabled);
    out.insert(QStringLiteral("tiltAngle"), Number(node.tiltAngle));
    // One pair of points serves both the tilt and the fade; each is printed before the pair is
    // filled again.
    gePoint2 a;
    gePoint2 b;
    node.GetTilt(a, b, nullptr);
    out.insert(QStringLiteral("tilt"), Points(a, b));
    out.insert(QStringLiteral("fadeEnabled"), node.fadeEnabled);
    out.insert(QStringLiteral("fadeAmount"), Number(node.fadeAmount));
    node.GetFade(a, b, nullptr);
    out.insert(QStringLiteral("fade"), Points(a, b));
    out.insert(QStringLiteral("localBox"), Box(node.localBox));
    out.insert(QStringLiteral("box"), Box(node.box));
    out.insert(QStringLiteral("parent"), node.parent ? QJsonValue(node.parent->name) : QJsonValue(QJsonValue::Null));
    // Stays empty for a node that is not a group, so the key is present for every class.
    QJsonArray children;
    if (auto* group = fwDynamicCast<cmGroupNode>(&node))
        for (const cmObjectNode* child : group->GetChildren())
            children.push_back(nested ? QJsonValue(Describe(*child, true)) : QJsonValue(child->name));
    out.insert(QStringLiteral("children"), children);
    return out;
}

bool ReadArchiveFile(const QString& path, std::vector<uint8_t>& bytes, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be opened").arg(path);
        return false;
    }
    // An empty file is read successfully as no bytes; whether that is acceptable is left to the
    // archive that reads them.
    const QByteArray data = f.readAll();
    bytes.assign(data.begin(), data.end());
    return true;
}

// The handlers behind the step names. A handler that returns false has met a bad line: the error
// text is set and the script stops. One that returns true lets the script go on, and a refusal by
// the tree is then only a false or null in the answer. The answer is null beforehand, so steps
// without a result leave it alone.
struct Steps
{
    using Fn = bool (*)(Session&, const Words&, QJsonValue&, QString&);
    struct Row
    {
        const char* name;
        int positional; // the number of positional words, -1 any
        const char* usage;
        Fn run;
    };

    // The index must be within the positional words; the count checked in Step guarantees this for
    // the fixed steps, and the minimum count does for the others.
    static cmObjectNode* Node(Session& s, const Words& w, int i, QString& e) { return s.Lookup(w.positional[i], e); }

    // Leaves mode untouched when the option is missing, so the caller sets its default first. Any
    // whole number is accepted; no range is tested.
    static bool ModeOption(const Words& w, int& mode, QString& e)
    {
        const auto it = w.options.find(QStringLiteral("mode"));
        if (it == w.options.end())
            return true;
        if (!ParseInt(it->second, mode)) {
            e = QStringLiteral("mode=%1: not a whole number").arg(it->second);
            return false;
        }
        return true;
    }

    static bool Model(Session& s, const Words& w, QJsonValue&, QString& e)
    {
        int mode = cmObjectNodeProperties::combineMergeHigh;
        if (!ModeOption(w, mode, e))
            return false;
        std::unique_ptr<cmMeshModel> model = kfxReadModelFile(w.positional[1], e);
        if (!model)
            return false;
        // The node takes over the model from the reader's pointer and is told that it owns it.
        auto node = std::make_unique<cmModelNode>(model.release(), mode, /*ownsModel=*/true, w.positional[0]);
        cmObjectNode* raw = node.get();
        // The local pointer keeps the node until the record is made, so a failure deletes node and
        // model. After success it must let go, or the node would be deleted while the record still
        // refers to it.
        if (!s.m_tree->AddModelRecord(raw)) {
            e = QStringLiteral("%1: the record cannot be made").arg(w.positional[0]);
            return false;
        }
        (void)node.release();
        // Registered and not taken, because the record already owns the node and the session must
        // not hold it as well.
        s.Register(w.positional[0], raw);
        return true;
    }
    static bool Placeholder(Session& s, const Words& w, QJsonValue&, QString& e)
    {
        // No record is made for it: the node has no model and is held by the session like an
        // instance or a group.
        return s.Take(
            w.positional[0],
            std::make_unique<cmModelNode>(nullptr, cmObjectNodeProperties::combineMergeHigh, false, w.positional[0]),
            e);
    }
    static bool Instance(Session& s, const Words& w, QJsonValue&, QString& e)
    {
        // This value is never stored. Without the mode option the instance keeps the combine mode
        // its constructor gave it.
        int mode = -1;
        if (!ModeOption(w, mode, e))
            return false;
        cmObjectNode* model = Node(s, w, 1, e);
        if (!model)
            return false;
        // The instance refers to its model by id, resolved through the tree, so it is tied to the
        // tree of this session and has no direct pointer to the model.
        auto node = std::make_unique<cmInstanceNode>(model->id, nullptr, s.m_tree.get());
        node->name = w.positional[0];
        if (w.options.count(QStringLiteral("mode")))
            node->combineMode = mode;
        return s.Take(w.positional[0], std::move(node), e);
    }
    static bool Group(Session& s, const Words& w, QJsonValue&, QString& e)
    {
        // A group adds by default, while a model node starts with combineMergeHigh.
        int mode = cmObjectNodeProperties::combineAdd;
        if (!ModeOption(w, mode, e))
            return false;
        auto node = std::make_unique<cmGroupNode>(w.positional[0]);
        node->combineMode = mode;
        return s.Take(w.positional[0], std::move(node), e);
    }
    static bool Add(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        if (!node)
            return false;
        UUID parentId{};
        const auto to = w.options.find(QStringLiteral("to"));
        if (to != w.options.end()) {
            cmObjectNode* group = s.Lookup(to->second, e);
            if (!group)
                return false;
            parentId = group->id;
        }
        // Unknown words are refused before the tree is touched, so a bad line leaves it unchanged.
        for (const QString& word : w.positional.mid(1))
            if (word != QLatin1String("head")) {
                e = QStringLiteral("%1: not a word of add").arg(word);
                return false;
            }
        const bool atTail = !w.positional.contains(QStringLiteral("head"));
        // Without to= the parent is passed as a null pointer, not as a zero id. New nodes go to
        // the tail unless the word head is given.
        a = s.m_tree->AddNode(node, atTail, to != w.options.end() ? &parentId : nullptr);
        // Must follow at once: a node that joined a group now belongs to it, and leaving it in the
        // held list would give it two owners.
        s.ReleaseJoined();
        return true;
    }
    static bool Insert(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        if (!node)
            return false;
        const auto after = w.options.find(QStringLiteral("after"));
        if (after == w.options.end()) {
            e = QStringLiteral("insert NAME after=NAME|nil");
            return false;
        }
        // Stays zero for after=nil, which asks for no preceding node. The word nil is tested
        // before any lookup, so a node of that name cannot be given here.
        UUID afterId{};
        if (after->second != QLatin1String("nil")) {
            cmObjectNode* previous = s.Lookup(after->second, e);
            if (!previous)
                return false;
            afterId = previous->id;
        }
        a = s.m_tree->InsertNode(node, afterId);
        s.ReleaseJoined();
        return true;
    }
    static bool Detach(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        if (!node)
            return false;
        // Noted before the detach, because a node that is already held must not enter the list
        // again: two owning pointers would delete it twice.
        const bool held = s.IsOwned(node);
        cmObjectNode* detached = s.m_tree->DetachNode(node->id);
        a = detached != nullptr;
        if (detached && !held)
            s.m_owned.emplace_back(detached);
        return true;
    }
    static bool Delete(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        if (!node)
            return false;
        // Copied first, since the node the id belongs to is about to be deleted and the id is
        // still needed.
        const UUID id = node->id;
        // Records are tested first because a record node may also stand in the tree. It is taken
        // out of every place there before it is deleted, so that no group keeps a pointer to it.
        if (s.m_tree->GetRecordNode(id) == node) {
            while (s.m_tree->FindNode(id) == node)
                (void)s.m_tree->DetachNode(id);
            delete s.m_tree->TakeRecordNode(id);
        } else if (s.m_tree->FindNode(id) == node) {
            delete s.m_tree->DetachNode(id); // the instances release their uses through the tree
        } else {
            // What remains is outside the tree: either held directly or a member of a held group.
            // The owner gives the node up first, and DeleteOutside then releases the uses of its
            // instances.
            std::unique_ptr<cmObjectNode> held;
            for (auto it = s.m_owned.begin(); it != s.m_owned.end(); ++it)
                if (it->get() == node) {
                    // The pointer is moved out before the slot is erased, so the erase does not
                    // delete the node. The loop must stop here, as the iterator is no longer
                    // valid.
                    held = std::move(*it);
                    s.m_owned.erase(it);
                    break;
                }
            if (!held)
                for (const auto& group : s.m_owned)
                    if (auto* g = fwDynamicCast<cmGroupNode>(group.get()); g && g->FindNode(id, true) == node) {
                        // The group gives the child up to the local pointer, which becomes its
                        // only owner.
                        held.reset(g->DetachChild(id, true));
                        break;
                    }
            // Not finding an owner is an answer of false and not a bad line, so the script
            // continues.
            if (!held) {
                a = false;
                return true;
            }
            s.DeleteOutside(std::move(held));
        }
        a = true;
        return true;
    }
    static bool ColourMode(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        int mode = 0;
        if (!node)
            return false;
        if (!ParseInt(w.positional[1], mode)) {
            e = QStringLiteral("%1: not a whole number").arg(w.positional[1]);
            return false;
        }
        // A mode the node refuses is answered with false; only a word that is not a number stops
        // the script.
        a = node->SetColourMode(mode);
        return true;
    }
    // Shared by tilt and fade, which take the same five numbers after the name. For example, tilt
    // N 0 0 10 0 30 gives the points (0, 0) and (10, 0) and the value 30. All five are read before
    // the node is changed.
    static bool Plane(Session& s, const Words& w, QJsonValue& a, QString& e, bool tilt)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        if (!node)
            return false;
        double v[5];
        for (int i = 0; i < 5; ++i)
            if (!ParseDouble(w.positional[i + 1], v[i])) {
                e = QStringLiteral("%1: not a number").arg(w.positional[i + 1]);
                return false;
            }
        a = tilt ? node->SetTilt(gePoint2(v[0], v[1]), gePoint2(v[2], v[3]), v[4])
                 : node->SetFade(gePoint2(v[0], v[1]), gePoint2(v[2], v[3]), v[4]);
        return true;
    }
    static bool Tilt(Session& s, const Words& w, QJsonValue& a, QString& e) { return Plane(s, w, a, e, true); }
    static bool Fade(Session& s, const Words& w, QJsonValue& a, QString& e) { return Plane(s, w, a, e, false); }
    static bool Texture(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        if (!node)
            return false;
        // The texture's name is the file name without its folder and last suffix:
        // maps/oak.dark.png gives oak.dark.
        a = node->SetTexture(w.positional[1], QFileInfo(w.positional[1]).completeBaseName());
        return true;
    }
    static bool Validate(Session& s, const Words&, QJsonValue& a, QString&)
    {
        a = s.m_tree->ValidateRecords();
        return true;
    }
    static bool Combine(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        bool selectedOnly = false;
        // Looks only at what follows TARGET and OUT, and refuses a wrong word before any file is
        // read.
        for (const QString& word : w.positional.mid(2)) {
            if (word != QLatin1String("selected")) {
                e = QStringLiteral("%1: not a word of combine").arg(word);
                return false;
            }
            selectedOnly = true;
        }
        std::unique_ptr<cmMeshModel> target = kfxReadModelFile(w.positional[0], e);
        if (!target)
            return false;
        // The tree is combined into a model read into memory, so TARGET itself changes only when
        // OUT names the same file.
        a = s.m_tree->CombineIntoModel(target.get(), nullptr, selectedOnly, nullptr);
        // The model is written even when the combination answered false. A failed write stops the
        // script, and the answer is then not printed.
        return kfxWriteModelFile(*target, w.positional[1], e);
    }
    static bool DeleteInstances(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        cmObjectNode* model = Node(s, w, 0, e);
        if (!model)
            return false;
        // The count goes into the answer, so a model without instances gives 0 and is no error.
        a = s.m_tree->DeleteInstancesOf(model->id);
        return true;
    }
    static bool Transform(Session& s, const Words& w, QJsonValue&, QString& e)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        if (!node)
            return false;
        double v[6];
        for (int i = 0; i < 6; ++i)
            if (!ParseDouble(w.positional[i + 1], v[i])) {
                e = QStringLiteral("%1: not a number").arg(w.positional[i + 1]);
                return false;
            }
        // The six numbers fill the upper two rows, and the last row stays 0 0 1. For example, 1 0
        // 5 0 1 0 moves the point (2, 3) to (7, 3).
        const geMatrix3 m(geVector3(v[0], v[1], v[2]), geVector3(v[3], v[4], v[5]), geVector3(0.0, 0.0, 1.0));
        geMatrix3 check;
        // Refuses a transform that flattens the plane, such as 1 0 0 0 0 0, whose determinant is
        // 0. The inverse itself is not used.
        if (!m.Invert(check)) {
            e = QStringLiteral("the transform cannot be inverted");
            return false;
        }
        node->SetTransform(m, true);
        return true;
    }
    static bool Set(Session& s, const Words& w, QJsonValue&, QString& e)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        if (!node)
            return false;
        // Every value is checked before any is set.
        struct Pending
        {
            std::optional<bool> visible, selected;
            std::optional<int> mode;
            std::optional<double> zscale, base;
            std::optional<COLORREF> colour;
        } p;
        // The options come in the order of their keys, not of the line, which does not matter
        // because they are only collected here.
        for (const auto& [key, value] : w.options) {
            bool b = false;
            int i = 0;
            double d = 0.0;
            // The value is parsed as part of the condition, so a known key with a bad value falls
            // through to the last branch and is reported there with its key and value.
            if ((key == QLatin1String("visible") || key == QLatin1String("selected")) && ParseBool(value, b)) {
                (key == QLatin1String("visible") ? p.visible : p.selected) = b;
            } else if (key == QLatin1String("mode") && ParseInt(value, i)) {
                p.mode = i;
            } else if ((key == QLatin1String("zscale") || key == QLatin1String("base")) && ParseDouble(value, d) &&
                       std::fabs(d) <= FLT_MAX) {
                (key == QLatin1String("zscale") ? p.zscale : p.base) = d;
            } else if (key == QLatin1String("colour") && value == QLatin1String("none")) {
                // Tested before the three-number form, which would refuse the word none.
                p.colour = cmObjectNodeProperties::kNoColour;
            } else if (key == QLatin1String("colour")) {
                const QStringList rgb = value.split(QLatin1Char(','));
                int c[3] = {0, 0, 0};
                // Exactly three whole numbers of 0 to 255 are needed: 255,128,0 passes, while
                // 255,128 has too few parts and 256,0,0 is out of range.
                if (rgb.size() != 3 || !ParseInt(rgb[0], c[0]) || !ParseInt(rgb[1], c[1]) || !ParseInt(rgb[2], c[2]) ||
                    std::any_of(c, c + 3, [](int x) { return x < 0 || x > 255; })) {
                    e = QStringLiteral("colour=%1: R,G,B of 0 to 255, or none").arg(value);
                    return false;
                }
                p.colour = RGB(c[0], c[1], c[2]);
            } else {
                e = QStringLiteral("%1=%2: not a setting of set").arg(key, value);
                return false;
            }
        }
        // Bare words are refused too, still before the first value is applied below.
        if (!w.positional.mid(1).isEmpty()) {
            e = QStringLiteral("%1: not a word of set").arg(w.positional[1]);
            return false;
        }
        // An empty optional means the option was not given, so that property keeps its value. The
        // order from here on is fixed, whatever the order in the line.
        if (p.visible)
            node->SetVisible(*p.visible);
        if (p.selected)
            node->SetSelected(*p.selected);
        if (p.mode)
            node->combineMode = *p.mode;
        // The size was checked against FLT_MAX while parsing, so the conversion to float cannot
        // overflow.
        if (p.zscale)
            node->zScale = float(*p.zscale);
        if (p.base)
            node->SetBaseHeight(float(*p.base));
        if (p.colour)
            node->colour = *p.colour;
        return true;
    }
    // Shared by tilt-enabled and fade-enabled. Only the switch changes here; the points and the
    // amount are set by the tilt and fade steps.
    static bool Enable(Session& s, const Words& w, QString& e, bool tilt)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        bool on = false;
        if (!node)
            return false;
        if (!ParseBool(w.positional[1], on)) {
            e = QStringLiteral("%1: 0 or 1").arg(w.positional[1]);
            return false;
        }
        tilt ? node->SetTiltEnabled(on) : node->SetFadeEnabled(on);
        return true;
    }
    static bool TiltEnabled(Session& s, const Words& w, QJsonValue&, QString& e) { return Enable(s, w, e, true); }
    static bool FadeEnabled(Session& s, const Words& w, QJsonValue&, QString& e) { return Enable(s, w, e, false); }
    static bool Bbox(Session& s, const Words&, QJsonValue&, QString&)
    {
        s.m_tree->UpdateBoundingBox();
        return true;
    }
    static bool Get(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        if (!node)
            return false;
        // Children are listed by name only; the tree step gives them in full.
        a = s.Describe(*node, false);
        return true;
    }
    static bool Tree(Session& s, const Words&, QJsonValue& a, QString&)
    {
        QJsonArray records;
        // A record may have no node; it is still listed, with null and its use count.
        for (const auto& record : s.m_tree->GetRecords())
            records.push_back(QJsonObject{
                {QStringLiteral("node"), record->node ? QJsonValue(record->node->name) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("useCount"), record->useCount}});
        a = QJsonObject{{QStringLiteral("root"), s.Describe(s.m_tree->GetRoot(), true)},
                        {QStringLiteral("records"), records}};
        return true;
    }
    static bool Height(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        double x = 0.0;
        double y = 0.0;
        if (!ParseDouble(w.positional[0], x) || !ParseDouble(w.positional[1], y)) {
            e = QStringLiteral("height X Y: two numbers");
            return false;
        }
        cmGroupNode& root = s.m_tree->GetRoot();
        // The instances must be resolved before the height is asked for and released after it, so
        // the pair has to stay around the query. Both numbers are checked earlier, so no return
        // lies between them.
        root.ResolveInstances();
        const float h = root.GetHeight(gePoint2(x, y), kComponentUnsetHeight, nullptr, false, false);
        root.ReleaseInstances();
        // The unset marker goes in as the starting height. When it comes back unchanged, nothing
        // gave a height at the point, and null is printed. The exact comparison works because it
        // is the same constant.
        a = h == kComponentUnsetHeight ? QJsonValue(QJsonValue::Null) : Number(h);
        return true;
    }
    static bool Preview(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        cmObjectNode* node = Node(s, w, 0, e);
        int budget = 0;
        int border = 0;
        if (!node)
            return false;
        // Both numbers are checked before the image is made, which keeps its size within the
        // limits stated in the message.
        if (!ParseInt(w.positional[1], budget) || budget < 1 || budget > kMaxPreviewBudget ||
            !ParseInt(w.positional[2], border) || border < 0 || border > kMaxPreviewBorder) {
            e = QStringLiteral("preview NAME BUDGET BORDER: a budget of 1 to %1 pixels, a border of 0 to %2")
                    .arg(kMaxPreviewBudget)
                    .arg(kMaxPreviewBorder);
            return false;
        }
        geBox2 box;
        const std::unique_ptr<QImage> image = node->CreatePreviewImage(budget, box, border);
        // A node may have no picture; that is a null answer and not an error.
        if (!image) {
            a = QJsonValue(QJsonValue::Null);
            return true;
        }
        QJsonArray rows;
        for (int j = image->height() - 1; j >= 0; --j) {
            QJsonArray row;
            // Each pixel is read as one byte, an index into the palette, so the rows hold indices
            // and not colours.
            const uchar* line = image->constScanLine(j);
            for (int i = 0; i < image->width(); ++i)
                row.push_back(int(line[i]));
            rows.push_back(row);
        }
        const QRgb first = image->color(0);
        int transparent = -1;
        // Stops at the first palette entry with zero alpha; -1 is printed when there is none.
        for (int i = 0; i < image->colorCount() && transparent < 0; ++i)
            if (qAlpha(image->color(i)) == 0)
                transparent = i;
        a = QJsonObject{{QStringLiteral("width"), image->width()},
                        {QStringLiteral("height"), image->height()},
                        {QStringLiteral("box"), Box(box)},
                        {QStringLiteral("rows"), rows},
                        {QStringLiteral("palette0"), QJsonArray{qRed(first), qGreen(first), qBlue(first)}},
                        {QStringLiteral("transparent"), transparent}};
        return true;
    }
    static bool Save(Session& s, const Words& w, QJsonValue& a, QString&)
    {
        QString problem;
        std::vector<uint8_t> data;
        try {
            // Record nodes placed by add leave the tree before it is written, so the file does not
            // hold them among the tree's nodes. They stay out of the session's tree after the step
            // as well.
            s.UnlinkRecordNodes();
            fwMemFile file;
            fwArchive ar(&file, fwArchive::store);
            s.m_tree->Serialize(ar);
            // The archive is closed before the bytes are taken, so that whatever it still buffers
            // reaches the memory file.
            ar.Close();
            data = file.TakeData();
        } catch (const std::exception& ex) {
            problem = QString::fromUtf8(ex.what());
        }
        // The file is written only after the whole tree was stored in memory, so a failure while
        // storing leaves an existing file as it was. A failed write is reported in the same text.
        if (problem.isEmpty())
            kfxWriteFileBytes(w.positional[0], data, problem);
        // A failure becomes part of the answer, and the script goes on.
        a = Outcome(problem);
        return true;
    }
    static bool Load(Session& s, const Words& w, QJsonValue& a, QString&)
    {
        QString problem;
        std::vector<uint8_t> bytes;
        // Reads into a separate tree, so a missing or damaged file leaves the session's tree and
        // handles as they are.
        auto tree = std::make_unique<cmModelTree>();
        if (ReadArchiveFile(w.positional[0], bytes, problem)) {
            try {
                fwMemFile file(std::move(bytes));
                fwArchive ar(&file, fwArchive::load);
                tree->Serialize(ar);
            } catch (const std::exception& ex) {
                problem = QString::fromUtf8(ex.what());
            }
        }
        // Only a complete read replaces the tree. From here every earlier handle is gone, and
        // nodes are reached by their own names.
        if (problem.isEmpty())
            s.Reset(std::move(tree));
        a = Outcome(problem);
        return true;
    }
    static bool LoadNode(Session& s, const Words& w, QJsonValue& a, QString& e)
    {
        QString problem;
        std::vector<uint8_t> bytes;
        std::unique_ptr<cmObjectNode> node;
        if (ReadArchiveFile(w.positional[1], bytes, problem)) {
            try {
                fwMemFile file(std::move(bytes));
                fwArchive ar(&file, fwArchive::load);
                // The pointer read from the archive is owned here until the session takes it.
                node.reset(ar.ReadObjectOf<cmObjectNode>());
                if (!node)
                    problem = QStringLiteral("the file holds no node");
            } catch (const std::exception& ex) {
                problem = QString::fromUtf8(ex.what());
            }
        }
        // A taken name stops the script, whereas a file that cannot be read only gives an answer
        // with ok false.
        if (node && !s.Take(w.positional[0], std::move(node), e))
            return false;
        a = Outcome(problem);
        return true;
    }
};

// One row for each step. The count covers the positional words after the step name and leaves out
// key=value options, so transform has 7 (the name and six numbers) and insert has 1, because
// after= is an option. With -1 the least number comes from MinimumWords, and the handler checks
// the extra words itself.
const Steps::Row kSteps[] = {
    {"model", 2, "model NAME FILE [mode=M]", &Steps::Model},
    {"placeholder", 1, "placeholder NAME", &Steps::Placeholder},
    {"instance", 2, "instance NAME MODEL [mode=M]", &Steps::Instance},
    {"group", 1, "group NAME [mode=M]", &Steps::Group},
    {"add", -1, "add NAME [to=GROUP] [head]", &Steps::Add},
    {"insert", 1, "insert NAME after=NAME|nil", &Steps::Insert},
    {"detach", 1, "detach NAME", &Steps::Detach},
    {"delete", 1, "delete NAME", &Steps::Delete},
    {"colour-mode", 2, "colour-mode NAME M", &Steps::ColourMode},
    {"tilt", 6, "tilt NAME X0 Y0 X1 Y1 ANGLE", &Steps::Tilt},
    {"fade", 6, "fade NAME X0 Y0 X1 Y1 AMOUNT", &Steps::Fade},
    {"texture", 2, "texture NAME PATH", &Steps::Texture},
    {"validate", 0, "validate", &Steps::Validate},
    {"combine", -1, "combine TARGET OUT [selected]", &Steps::Combine},
    {"delete-instances", 1, "delete-instances MODEL", &Steps::DeleteInstances},
    {"transform", 7, "transform NAME A B C D E F", &Steps::Transform},
    {"set", -1, "set NAME [visible=B] [selected=B] [mode=M] [zscale=F] [base=H] [colour=R,G,B|none]", &Steps::Set},
    {"tilt-enabled", 2, "tilt-enabled NAME 0|1", &Steps::TiltEnabled},
    {"fade-enabled", 2, "fade-enabled NAME 0|1", &Steps::FadeEnabled},
    {"bbox", 0, "bbox", &Steps::Bbox},
    {"get", 1, "get NAME", &Steps::Get},
    {"tree", 0, "tree", &Steps::Tree},
    {"height", 2, "height X Y", &Steps::Height},
    {"preview", 3, "preview NAME BUDGET BORDER", &Steps::Preview},
    {"save", 1, "save FILE", &Steps::Save},
    {"load", 1, "load FILE", &Steps::Load},
    {"load-node", 2, "load-node NAME FILE", &Steps::LoadNode},
};

// The least positional words of the steps that take a varying number.
int MinimumWords(const QString& step)
{
    // combine needs TARGET and OUT; add and set need only the name of a node.
    if (step == QLatin1String("combine"))
        return 2;
    return 1;
}

// Runs one line of the script: finds the row, checks the word count, runs the handler and keeps
// its answer. The line must hold at least one word, as the first is read without a test.
bool Session::Step(const QStringList& words, QJsonArray& answers, QString& error)
{
    const QString& name = words[0];
    const auto* row = std::find_if(std::begin(kSteps), std::end(kSteps),
                                   [&](const Steps::Row& r) { return name == QLatin1String(r.name); });
    if (row == std::end(kSteps)) {
        error = QStringLiteral("%1: no such step").arg(name);
        return false;
    }
    const Words w(words);
    const int count = int(w.positional.size());
    // A fixed count must match exactly, while -1 asks only for the minimum. The handlers index the
    // positional words without a test of their own, so this check must come before them.
    if (row->positional >= 0 ? count != row->positional : count < MinimumWords(name)) {
        error = QString::fromLatin1(row->usage);
        return false;
    }
    // Runs before each handler, because the step before may have deleted a group that a held node
    // still names as its parent.
    ClearDeadParents();
    QJsonValue answer(QJsonValue::Null);
    // A failed step adds no answer, so the list holds one entry for each step that succeeded.
    if (!row->run(*this, w, answer, error))
        return false;
    answers.push_back(answer);
    return true;
}

int RunComponentTree(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_componentTree);
    // Lives for the whole script, so each step sees the nodes and handles that earlier steps left.
    Session session;
    QJsonArray answers;
    QString error;
    // The first bad line ends the run with its error, and the answers gathered so far are not
    // printed.
    if (!kfxForEachScriptLine(
            args[0], [&](const QStringList& words, QString& problem) { return session.Step(words, answers, problem); },
            error))
        return kfxFail(error);
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("steps"), answers}}));
}

} // namespace
