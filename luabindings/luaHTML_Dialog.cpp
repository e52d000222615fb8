/*
 * Keeps the fields a script declares for an HTML page, carries their values to and from that page
 * as generated JavaScript, and runs the folder and tool pickers. A script declares first, and a
 * picker's label or text target must exist before the picker does. ShowDialog then hands the
 * object to the installed runner, which loads the page, runs WriteScript to fill it and gives the
 * collected values to ReadValues. The lists are the shared state: pickers change them, and the
 * script reads them after the dialog closes. Links between entries are stored as ids and looked up
 * on use.
 */
#include "luabindings/luaHTML_Dialog.h"

#include "luabindings/luaToolDatabase.h"
#include "machining/mcTool.h"
#include "machining/mcToolDbEditor.h"
#include "util/utMessageBox.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {
// One runner for the whole process, null until luaSetHtmlDialogRunner is called. ShowDialog
// depends on that null.
luaHtmlDialogRunner g_runner = nullptr;

// The tool kinds a picker offers when the script allowed none.
constexpr int kFirstToolType = 0, kLastToolType = 10;

// "Path" and "PATH" are one id here. JSON keys are compared with case, though, so CollectorScript
// makes the page report under the declared spelling and ReadValues finds it.
bool SameId(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void Show(const QString& text)
{
    utMessageBox(text, MB_OK);
}

QString Quoted(const QString& text)
{
    // A JSON string is a JavaScript string literal.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // The text is wrapped in a one-element array and the brackets are cut off: a"b becomes
    // ["a\"b"] and then "a\"b". The quotes stay, so callers must not add their own.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString NumberText(double value)
{
    return QString::number(value, 'g', std::numeric_limits<double>::digits10);
}

// One arg() call fills all four places in a single pass, so an id that itself contains "%4" is
// shown as it is.
QString NoFieldMessage(const char* method, const char* kind, const char* adder, const QString& id)
{
    return QStringLiteral("HTML_Dialog:%1 - No %2 with id\n\n%3\n\nhas been defined with a call to %4()")
        .arg(QLatin1String(method), QLatin1String(kind), id, QLatin1String(adder));
}
} // namespace

const char* const luaHTML_Dialog::kDefaultPage =
    "<html><body id=\"CDHTMLDialogDlg\" style=\"background-color: #d4d0c8\">DEFAULT CONTENTS</body></html>";

void luaSetHtmlDialogRunner(luaHtmlDialogRunner runner)
{
    g_runner = runner;
}

luaHTML_Dialog::luaHTML_Dialog(const QString& page, int width, int height, const QString& title)
    : m_width(width), m_height(height)
{
    // An empty page drops the title too, while the width and height are kept in either case.
    if (!page.isEmpty()) {
        m_page = page;
        m_title = title;
    }
}

// Defined here and not in the header, because destroying the pickers' unique_ptr<mcTool> needs the
// complete type, which only mcTool.h gives.
luaHTML_Dialog::~luaHTML_Dialog() = default;

// The first match is the only one, since the Add members refuse a second entry with the same id.
// The result points into the vector and is valid only until that list grows, so it must not be
// kept across an Add call.
template <class E> E* luaHTML_Dialog::Find(std::vector<E>& list, const QString& id)
{
    for (E& e : list)
        if (SameId(e.id, id))
            return &e;
    return nullptr;
}

template <class E> const E* luaHTML_Dialog::Find(const std::vector<E>& list, const QString& id)
{
    for (const E& e : list)
        if (SameId(e.id, id))
            return &e;
    return nullptr;
}

// ---- declaring ------------------------------------------------------------------------------------------------

bool luaHTML_Dialog::AddLabelField(const QString& id, const QString& text)
{
    // Ids are unique per list, not across lists: a label and a text field may share one id, and
    // both are then written to the same page element.
    if (id.isEmpty() || Find(m_labels, id))
        return false;
    m_labels.push_back({id, text});
    return true;
}

bool luaHTML_Dialog::AddTextField(const QString& id, const QString& text)
{
    if (id.isEmpty() || Find(m_texts, id))
        return false;
    m_texts.push_back({id, text});
    return true;
}

bool luaHTML_Dialog::AddDoubleField(const QString& id, double value)
{
    if (id.isEmpty() || Find(m_doubles, id))
        return false;
    m_doubles.push_back({id, value});
    return true;
}

bool luaHTML_Dialog::AddIntegerField(const QString& id, int value)
{
    if (id.isEmpty() || Find(m_ints, id))
        return false;
    m_ints.push_back({id, value});
    return true;
}

bool luaHTML_Dialog::AddCheckBox(const QString& id, bool checked)
{
    if (id.isEmpty() || Find(m_checks, id))
        return false;
    m_checks.push_back({id, checked});
    return true;
}

bool luaHTML_Dialog::AddRadioGroup(const QString& name, int number)
{
    if (name.isEmpty() || Find(m_radios, name))
        return false;
    // Stored 0-based to match the index of the button on the page: 2 becomes 1. A number of 0
    // becomes -1, which selects no button. The upper end isn't checked, as the number of buttons
    // is known only to the page.
    m_radios.push_back({name, number - 1});
    return true;
}

bool luaHTML_Dialog::AddDirectoryPicker(const QString& id, const QString& targetId, bool targetIsTextField)
{
    if (id.isEmpty() || Find(m_directories, id))
        return false;
    // An empty target fails as well, because no list can hold an empty id. On failure the picker
    // isn't declared, so the script may add the target and try again.
    if (targetIsTextField ? !Find(m_texts, targetId) : !Find(m_labels, targetId)) {
        Show(QStringLiteral("AddDirectoryPicker - no label / edit field with passed name"));
        return false;
    }
    m_directories.push_back({id, targetId, targetIsTextField});
    return true;
}

bool luaHTML_Dialog::AddToolPicker(const QString& id, const QString& labelId, const QString& toolName)
{
    if (id.isEmpty() || Find(m_toolPickers, id))
        return false;
    Text* label = Find(m_labels, labelId);
    if (!label) {
        Show(QStringLiteral("AddToolPicker - no label with passed name"));
        return false;
    }
    // Starts without a tool and without types. An empty type list later means that all types are
    // offered.
    ToolPicker picker{id, labelId, nullptr, {}};
    if (!toolName.isEmpty()) {
        // The tool database of the machine list, searched without case.
        mcToolDbEditor::Options options;
        mcToolDbEditor database(options);
        // A name that isn't found is no error: the picker is still added, without a tool and with
        // its label unchanged.
        if (const mcTool* found = database.FindToolByName(toolName)) {
            // The database is local to this block, so the picker takes its own clone. Passing the
            // tool's own unit flag keeps it in the units it already has.
            picker.tool.reset(found->Clone(found->IsInMM()));
            // The tool's name replaces the text the label was declared with, so the page shows it
            // from the first write.
            label->text = picker.tool->GetName();
        }
    }
    // The picker must be moved, since its unique_ptr member makes it uncopyable.
    m_toolPickers.push_back(std::move(picker));
    return true;
}

bool luaHTML_Dialog::AddToolPickerValidToolType(const QString& pickerId, int toolType)
{
    ToolPicker* picker = Find(m_toolPickers, pickerId);
    if (!picker) {
        Show(QStringLiteral("Failed to find entry for Tool Picker with id = %1").arg(pickerId));
        return false;
    }
    if (toolType < kFirstToolType || toolType > kLastToolType) {
        Show(QStringLiteral("AddValidToolType - invalid tool type passed"));
        return false;
    }
    // The first accepted type narrows the picker from all types to that one, and further calls
    // widen the choice. Types 0 to 10 are accepted, both ends included.
    picker->types.push_back(toolType);
    return true;
}

bool luaHTML_Dialog::AddToolEditor(const QString& id, const QString& pickerId)
{
    if (id.isEmpty() || Find(m_toolEditors, id))
        return false;
    if (!Find(m_toolPickers, pickerId)) {
        Show(QStringLiteral("AddToolEditor - no Tool Picker with passed name"));
        return false;
    }
    // Only the picker's id is kept. A pointer would dangle once another AddToolPicker call made
    // the vector grow.
    m_toolEditors.push_back({id, pickerId});
    return true;
}

// ---- reading --------------------------------------------------------------------------------------------------

QString luaHTML_Dialog::GetTextField(const QString& id) const
{
    // An empty id gives the default silently, while an id that was never declared brings up a
    // message naming the Add call it needs. The other value readers follow the same order.
    if (id.isEmpty())
        return QString();
    if (const Text* t = Find(m_texts, id))
        return t->text;
    utMessageBox(NoFieldMessage("GetTextField", "text field", "AddTextField", id), MB_USERICON);
    return QString();
}

double luaHTML_Dialog::GetDoubleField(const QString& id) const
{
    if (id.isEmpty())
        return 0.0;
    if (const Double* d = Find(m_doubles, id))
        return d->value;
    utMessageBox(NoFieldMessage("GetDoubleField", "double field", "AddDoubleField", id), MB_USERICON);
    return 0.0;
}

int luaHTML_Dialog::GetIntegerField(const QString& id) const
{
    if (id.isEmpty())
        return 0;
    if (const Int* i = Find(m_ints, id))
        return i->value;
    utMessageBox(NoFieldMessage("GetIntegerField", "integer field", "AddIntegerField", id), MB_USERICON);
    return 0;
}

bool luaHTML_Dialog::GetCheckBox(const QString& id) const
{
    if (id.isEmpty())
        return false;
    if (const Check* c = Find(m_checks, id))
        return c->checked;
    utMessageBox(NoFieldMessage("GetCheckBox", "check box", "AddCheckBox", id), MB_USERICON);
    return false;
}

int luaHTML_Dialog::GetRadioIndex(const QString& name) const
{
    if (name.isEmpty())
        return 0;
    // Turns the stored index back to 1-based: 1 gives 2, and -1, no button, gives 0. That 0 is
    // also the answer for an empty or undeclared name.
    if (const Radio* r = Find(m_radios, name))
        return r->selected + 1;
    utMessageBox(NoFieldMessage("GetRadioIndex", "radio group", "AddRadioGroup", name), MB_USERICON);
    return 0;
}

std::unique_ptr<mcTool> luaHTML_Dialog::GetTool(const QString& pickerId) const
{
    const ToolPicker* picker = Find(m_toolPickers, pickerId);
    if (!picker) {
        Show(QStringLiteral("GetTool - no Tool Picker with passed name"));
        return nullptr;
    }
    // A known picker without a tool is a normal state, so null is returned without a message.
    if (!picker->tool)
        return nullptr;
    // Each call makes a new clone that the caller owns; the picker keeps its own.
    return std::unique_ptr<mcTool>(picker->tool->Clone(picker->tool->IsInMM()));
}

bool luaHTML_Dialog::ShowDialog()
{
    // Without a runner the test stops at the null pointer and the script gets false, the same as
    // for a cancelled dialog.
    return g_runner && g_runner(*this);
}

// ---- the window's side ----------------------------------------------------------------------------------------

QString luaHTML_Dialog::GetPageFileUrl() const
{
    if (m_page.isEmpty())
        return QString();
    const QUrl url(m_page);
    // "C:/gadget/page.htm" parses with the one-letter scheme "c" and so goes on to the path case
    // below. An "http" page has a longer scheme, isn't local and gives an empty result.
    if (url.isValid() && url.scheme().size() > 1) // a drive letter is no scheme
        return url.isLocalFile() ? url.toString() : QString();
    // A relative path is resolved against the process's current directory.
    return QUrl::fromLocalFile(QFileInfo(m_page).absoluteFilePath()).toString();
}

bool luaHTML_Dialog::NoteDocumentComplete()
{
    // Counts before comparing: the first call after BeginShowing goes from 0 to 1 and gives true,
    // the second reaches 2 and gives false. BeginShowing must run before each showing, or the
    // count goes on from the last one.
    return ++m_loadState == 1;
}

// The script calls kfxById and kfxRadios, which CollectorScript defines, so that script must
// already have run in the page.
QString luaHTML_Dialog::WriteScript() const
{
    QString js = QStringLiteral("(function(){");
    // An id without an element on the page is skipped by if(e). The declarations use var because
    // the same name is declared again for each field, which let would reject.
    auto set = [&js](const QString& id, const QString& what) {
        js += QStringLiteral("var e=kfxById(%1);if(e){%2}").arg(Quoted(id), what);
    };
    // innerText puts the text in as plain characters, so "<b>" in a label shows as typed and is
    // not taken as markup.
    for (const Text& l : m_labels)
        set(l.id, QStringLiteral("e.innerText=%1;").arg(Quoted(l.text)));
    for (const Text& t : m_texts)
        set(t.id, QStringLiteral("e.value=%1;").arg(Quoted(t.text)));
    for (const Double& d : m_doubles)
        set(d.id, QStringLiteral("e.value=%1;").arg(Quoted(NumberText(d.value))));
    for (const Int& i : m_ints)
        set(i.id, QStringLiteral("e.value=%1;").arg(Quoted(QString::number(i.value))));
    for (const Check& c : m_checks)
        set(c.id, QStringLiteral("e.checked=%1;").arg(c.checked ? QLatin1String("true") : QLatin1String("false")));
    // Each button is set to checked or unchecked by its place in the group. With a stored -1 no
    // index matches and the whole group ends up unchecked.
    for (const Radio& r : m_radios)
        js += QStringLiteral("var g=kfxRadios(%1);for(var k=0;k<g.length;++k)g[k].checked=(k==%2);")
                  .arg(Quoted(r.id))
                  .arg(r.selected);
    js += QStringLiteral("})();");
    return js;
}

QString luaHTML_Dialog::CollectorScript(const QString& bridge) const
{
    QJsonObject declared;
    auto ids = [](const auto& list) {
        QJsonArray a;
        for (const auto& e : list)
            a.append(e.id);
        return a;
    };
    // These keys must match the kinds in the JavaScript below and the names ReadValues looks up.
    // Labels are left out because their text is never read back from the page.
    declared[QStringLiteral("text")] = ids(m_texts);
    declared[QStringLiteral("double")] = ids(m_doubles);
    declared[QStringLiteral("int")] = ids(m_ints);
    declared[QStringLiteral("check")] = ids(m_checks);
    declared[QStringLiteral("radio")] = ids(m_radios);
    const QString json = QString::fromUtf8(QJsonDocument(declared).toJson(QJsonDocument::Compact));
    // A value is filed under its declared id, and a field or check box missing from the page is
    // left out. Clicks are searched from the clicked element outwards, so an image inside a button
    // counts as the button, and the innermost match wins. Clicks are dropped until the channel has
    // connected. QWebChannel must be defined before this runs, and the bridge name must be a plain
    // JavaScript identifier because it follows a dot. A radio group is always reported, as -1 when
    // no button is checked.
    return QStringLiteral(R"js(
function kfxById(id) {
  var e = document.getElementById(id);
  if (e) return e;
  var l = id.toLowerCase(), all = document.querySelectorAll('[id]');
  for (var i = 0; i < all.length; ++i) if (all[i].id.toLowerCase() == l) return all[i];
  return null;
}
function kfxRadios(name) {
  var l = name.toLowerCase(), out = [], all = document.querySelectorAll('input[type=radio]');
  for (var i = 0; i < all.length; ++i) if ((all[i].name || '').toLowerCase() == l) out.push(all[i]);
  return out;
}
var kfxDeclared = %1;
function kfxCollect() {
  var v = {text: {}, double: {}, int: {}, check: {}, radio: {}};
  ['text', 'double', 'int'].forEach(function(kind) {
    kfxDeclared[kind].forEach(function(id) { var e = kfxById(id); if (e && 'value' in e) v[kind][id] = String(e.value); });
  });
  kfxDeclared.check.forEach(function(id) { var e = kfxById(id); if (e) v.check[id] = !!e.checked; });
  kfxDeclared.radio.forEach(function(name) {
    var g = kfxRadios(name), s = -1;
    for (var k = 0; k < g.length; ++k) if (g[k].checked) s = k;
    v.radio[name] = s;
  });
  return v;
}
var kfxBridge = null;
new QWebChannel(qt.webChannelTransport, function(channel) { kfxBridge = channel.objects.%2; });
document.addEventListener('click', function(event) {
  for (var e = event.target; e && e.nodeType == 1; e = e.parentElement) {
    var id = e.id || '', kind = '';
    if (id.toLowerCase() == 'buttonok') kind = 'ok';
    else if (id.toLowerCase() == 'buttoncancel') kind = 'cancel';
    else if (e.classList.contains('DirectoryPicker')) kind = 'directory';
    else if (e.classList.contains('ToolPicker')) kind = 'tool';
    else if (e.classList.contains('ToolEditor')) kind = 'editor';
    if (kind) {
      if (kfxBridge) kfxBridge.clicked(kind, id, JSON.stringify(kfxCollect()));
      return;
    }
  }
});
)js")
        .arg(json, bridge);
}

// Good values are stored even when another field fails, so the result false doesn't mean that
// nothing changed. A field absent from the JSON keeps its value and isn't counted as bad.
bool luaHTML_Dialog::ReadValues(const QJsonObject& values, QString* badField)
{
    bool ok = true;
    // Only the first bad id is reported. Doubles are checked before integers, so a bad double is
    // named ahead of a bad integer wherever they stand on the page.
    auto bad = [&](const QString& id) {
        if (ok && badField)
            *badField = id;
        ok = false;
    };
    const QJsonObject texts = values.value(QStringLiteral("text")).toObject();
    for (Text& t : m_texts)
        if (texts.contains(t.id))
            t.text = texts.value(t.id).toString();
    const QJsonObject doubles = values.value(QStringLiteral("double")).toObject();
    for (Double& d : m_doubles) {
        if (!doubles.contains(d.id))
            continue;
        bool parsed = false;
        const double v = doubles.value(d.id).toString().trimmed().toDouble(&parsed);
        if (parsed && std::isfinite(v))
            d.value = v;
        else
            bad(d.id);
    }
    const QJsonObject ints = values.value(QStringLiteral("int")).toObject();
    for (Int& i : m_ints) {
        if (!ints.contains(i.id))
            continue;
        bool parsed = false;
        // " 12 " gives 12 after trimming, while "1.5" fails and leaves the old integer in place.
        const int v = ints.value(i.id).toString().trimmed().toInt(&parsed);
        if (parsed)
            i.value = v;
        else
            bad(i.id);
    }
    const QJsonObject checks = values.value(QStringLiteral("check")).toObject();
    for (Check& c : m_checks)
        if (checks.contains(c.id))
            c.checked = checks.value(c.id).toBool();
    const QJsonObject radios = values.value(QStringLiteral("radio")).toObject();
    for (Radio& r : m_radios)
        if (radios.contains(r.id))
            r.selected = radios.value(r.id).toInt(-1);
    return ok;
}

void luaHTML_Dialog::NoteWindowSize(int width, int height)
{
    // Both sizes are taken or neither: 500 x 10 changes nothing, because 10 is not larger than the
    // limit.
    if (width > kSmallestKeptSize && height > kSmallestKeptSize) {
        m_width = width;
        m_height = height;
    }
}

bool luaHTML_Dialog::OnDirectoryPickerClicked(const QString& id, luaFolderChooser choose)
{
    const Directory* picker = Find(m_directories, id);
    if (!picker) {
        Show(QStringLiteral("Failed to find entry for Directory Picker with id = %1").arg(id));
        return false;
    }
    // The target is looked up at click time in the list chosen when the picker was declared.
    Text* target = picker->targetIsTextField ? Find(m_texts, picker->targetId) : Find(m_labels, picker->targetId);
    if (!target || !choose)
        return false;
    const QString folder = choose(target->text);
    // An empty folder means the choice was cancelled, so the target keeps its text and the page
    // needs no update.
    if (folder.isEmpty())
        return false;
    target->text = folder;
    return true;
}

bool luaHTML_Dialog::OnToolPickerClicked(const QString& id, bool editor)
{
    ToolPicker* picker = nullptr;
    if (editor) {
        const ToolEditor* e = Find(m_toolEditors, id);
        // An editor leads to its picker in two steps, and a failure in either gives the same
        // message. From here on both kinds of click work on the picker.
        picker = e ? Find(m_toolPickers, e->pickerId) : nullptr;
        if (!picker) {
            Show(QStringLiteral("Failed to find entry for Tool Editor with id = %1").arg(id));
            return false;
        }
    } else {
        picker = Find(m_toolPickers, id);
        if (!picker) {
            Show(QStringLiteral("Failed to find entry for Tool Picker with id = %1").arg(id));
            return false;
        }
    }
    mcToolDbEditor::Options options;
    options.allowedTypes = picker->types;
    // With no types declared, all eleven from 0 to 10 are offered.
    if (options.allowedTypes.empty())
        for (int type = kFirstToolType; type <= kLastToolType; ++type)
            options.allowedTypes.push_back(type);
    // The options borrow the picker's tool by raw pointer, null when it has none. The picker must
    // keep that tool until the database dialog has returned, and it is replaced only after that.
    if (editor)
        options.toolToEdit = picker->tool.get();
    else
        options.currentTool = picker->tool.get();
    // A null result leaves the previous tool in place.
    if (std::unique_ptr<mcTool> chosen = luaRunToolDatabase(options))
        picker->tool = std::move(chosen);
    // The label is set even when nothing was chosen, so it follows the picker's state: the tool's
    // name, or an empty text without a tool. The result is true in both cases, which makes the
    // window write the values back.
    if (Text* label = Find(m_labels, picker->labelId))
        label->text = picker->tool ? picker->tool->GetName() : QString();
    return true;
}
