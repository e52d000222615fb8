#pragma once
// The extension points of `kfxtool drawing-build` and `kfxtool drawing-dump`.
//
// drawing-build runs a description, one command a line ("#" starts a comment), against a layer manager and a
// selection. Each command word is a step registered with a static kfxDrawingStep; more steps come from other
// source files:
//
//     static bool RunContour(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error);
//     static const kfxDrawingStep s_contour("contour", "contour X,Y X,Y ... [object options]", RunContour);
//
// A step returns false with a message in *error for a bad line; the tool then stops with "line N: message".
// Steps write events with ctx.Event(text) (they appear in the output's "events" in order).
//
// drawing-dump (and the output of drawing-build) gives every object as JSON through dumpers registered by class
// name. For an object, the dumpers of its class and of every base class are called from the root down, each
// adding its own fields; "class" is set to the object's own class name first:
//
//     static void DumpContour(const fwObject* obj, QJsonObject& out);
//     static const kfxDrawingDumper s_contourDump("vcCadContour", DumpContour);

#include "platform/fw/fwGuid.h"
#include "util/utColour.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

class fwObject;
class vcCadDocument;
class vcCadLayer;
class vcCadLayerManager;
class vcCadObject;
class vcSelectionList;

// The words of one command after the command word: "key=value" options, bare flags and positional words.
class kfxDrawingWords
{
public:
    explicit kfxDrawingWords(const QStringList& words) : m_words(words) {}

    const QStringList& All() const { return m_words; }
    // Words without "=", in order (flags included).
    QStringList Positional() const;
    // A bare word equal to the flag.
    bool HasFlag(const QString& flag) const;
    // Whether a "key=" option exists; its last value; every value of a repeated key in order.
    bool Has(const QString& key) const;
    QString Value(const QString& key) const;
    QStringList Values(const QString& key) const;

private:
    QStringList m_words;
};

class kfxDrawingContext
{
public:
    virtual ~kfxDrawingContext();

    virtual vcCadLayerManager& Layers() = 0;
    virtual vcSelectionList& Selection() = 0;
    // A document over the two above (for identifier sets).
    virtual vcCadDocument& Document() = 0;
    // Appends one event text to the output.
    virtual void Event(const QString& text) = 0;

    // Applies the common object options of the `object` command to a new object and adds it:
    //   [id=U] [layer=NAME] [colour=N] [display=N] [state=N] [numeric=N] [sheet=N|stamp] [param=NAME:d|i|b|s=V]...
    // without layer= to the active layer. Takes ownership in every case; false with a message for a bad option or
    // an unknown layer (the object is then deleted).
    virtual bool AddObject(vcCadObject* obj, const kfxDrawingWords& words, QString* error) = 0;
    // The object of that id text on any layer (nested ones included); null with a message otherwise.
    virtual vcCadObject* FindObject(const QString& idText, QString* error) = 0;
    // The layer of that exact name; null with a message otherwise.
    virtual vcCadLayer* FindLayer(const QString& name, QString* error) = 0;
};

// Parses a 36-character UUID text; false for anything else.
bool kfxParseUuid(const QString& text, UUID* id);
// Parses an integer of the description (decimal, or hexadecimal with "0x"); false for anything else.
bool kfxParseInt(const QString& text, qint64* value);
// The 36-character text of a UUID.
QString kfxUuidText(const UUID& id);

struct kfxDrawingStep
{
    using Function = bool (*)(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error);
    const char* word;
    const char* usage;
    Function run;
    kfxDrawingStep(const char* stepWord, const char* stepUsage, Function function);
};
const kfxDrawingStep* kfxFindDrawingStep(const QString& word);

struct kfxDrawingDumper
{
    using Function = void (*)(const fwObject* obj, QJsonObject& out);
    const char* className;
    Function run;
    kfxDrawingDumper(const char* name, Function function);
};
// The JSON of any object: "class", then the fields of every registered dumper of its class chain.
QJsonObject kfxDrawingObjectJson(const fwObject* obj);
// The JSON of a layer manager: layers, active layer index, active sheet, sheets.
QJsonObject kfxDrawingManagerJson(const vcCadLayerManager& manager);
