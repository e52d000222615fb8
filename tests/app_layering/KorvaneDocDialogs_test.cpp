// The job document opens its dialogs only through the installed KorvaneDocDialogs. This program links the core
// library and no window library of its own: without installed dialogs nothing opens and nothing changes; a
// recording stand-in gets each request with the document's values, and the notes' answer is stored as the
// dialog gave it.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocDialogs.h"
#include "app/KorvaneDocFrame.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "machining/mcToolpathManager.h"
#include "view2d/vcGuideLine.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each override logs one word in `calls` and answers from the public fields, so a test sets the
// answers before calling the document and reads the log and the captured arguments afterwards.
class RecordingDialogs : public KorvaneDocDialogs
{
public:
    bool RunNewLayerDialog(KorvaneCadDoc* doc) override
    {
        // A null document is logged under another word, so comparing `calls` with "layer" also
        // checks that the document passed itself.
        calls.append(doc ? QStringLiteral("layer") : QStringLiteral("layer without job"));
        return newLayerAnswer;
    }
    void EditGuideProperties(KorvaneCadDoc*, vcGuideLine* guide) override
    {
        calls.append(QStringLiteral("guide"));
        lastGuide = guide;
    }
    void EditImageProperties(KorvaneCadDoc*, vcCadBitmap* image) override
    {
        calls.append(QStringLiteral("image"));
        lastImage = image;
    }
    // All three parameters are in and out. The incoming text and rectangle are copied first,
    // because an OK overwrites them. With `notesOk` false it returns before writing, so the
    // caller's values stand whatever `notesEdited` says.
    bool EditNotes(QString& text, QRect& rect, bool& edited) override
    {
        calls.append(QStringLiteral("notes"));
        shownText = text;
        shownRect = rect;
        if (!notesOk)
            return false;
        edited = notesEdited;
        if (edited)
            text = typedText;
        // Written on every OK, typed or not, whereas the text changes only with `edited`.
        rect = movedTo;
        return true;
    }

    QStringList calls;
    bool newLayerAnswer = true;
    vcGuideLine* lastGuide = nullptr;
    vcCadBitmap* lastImage = nullptr;
    bool notesOk = true;
    bool notesEdited = false;
    QString typedText;
    QRect movedTo;
    QString shownText;
    QRect shownRect;
};

class DocumentDialogs : public ::testing::Test
{
protected:
    void SetUp() override { doc = std::make_unique<KorvaneCadDoc>(&frame); }
    void TearDown() override
    {
        // The installed pointer is cleared before the document goes. The toolpath manager is
        // reached through a free function, not through the document, so it is emptied separately
        // to keep toolpaths out of the next test.
        KorvaneSetDocDialogs(nullptr);
        doc.reset();
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    static std::unique_ptr<vcCadBitmap> Image()
    {
        QImage picture(2, 2, QImage::Format_Grayscale8);
        // QImage leaves new pixels uninitialised, so they are set before the picture is used.
        picture.fill(0);
        return std::make_unique<vcCadBitmap>(new vcCadBitmapImage(picture), gePoint2(0, 0), 2, 2,
                                             QStringLiteral("a.png"));
    }

    // Declared before `doc`, which is built on its address: members are destroyed in reverse
    // order, so the frame outlives the document.
    KorvaneRecordingDocFrame frame;
    std::unique_ptr<KorvaneCadDoc> doc;
};

TEST_F(DocumentDialogs, WithoutInstalledDialogsNothingOpensAndNothingChanges)
{
    doc->SetString(QStringLiteral("Notes"), QStringLiteral("kept"));
    doc->SetNoteDialogRect(1, 2, 3, 4);
    // Cleared after the text and the rectangle are stored, so whatever those calls did to the flag
    // cannot reach the check at the end.
    doc->SetModifiedFlag(false);
    vcGuideLine* guide = doc->GetGuideManager()->AddGuide(new vcGuideLine(5.0, 0.0, 90.0));
    auto image = Image();

    EXPECT_FALSE(doc->RunNewLayerDialog());
    doc->EditGuideProperties(guide);
    doc->ShowObjectProperties(image.get());
    doc->OnNotes();
    EXPECT_EQ(doc->GetString(QStringLiteral("Notes"), QString(), false), QStringLiteral("kept"));
    EXPECT_EQ(doc->GetNoteDialogRect(2), 3);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentDialogs, EachRequestReachesTheInstalledDialogs)
{
    RecordingDialogs dialogs;
    KorvaneSetDocDialogs(&dialogs);
    vcGuideLine* guide = doc->GetGuideManager()->AddGuide(new vcGuideLine(5.0, 0.0, 90.0));
    auto image = Image();

    EXPECT_TRUE(doc->RunNewLayerDialog());
    dialogs.newLayerAnswer = false;
    EXPECT_FALSE(doc->RunNewLayerDialog());
    // The null guide here and the null image below must be dropped by the document: the expected
    // log holds "guide" and "image" once each.
    doc->EditGuideProperties(nullptr);
    doc->EditGuideProperties(guide);
    doc->ShowObjectProperties(nullptr);
    doc->ShowObjectProperties(image.get());
    EXPECT_EQ(dialogs.calls, QStringList({"layer", "layer", "guide", "image"}));
    EXPECT_EQ(dialogs.lastGuide, guide);
    EXPECT_EQ(dialogs.lastImage, image.get());

    // Dialogs that end their lifetime leave the document without dialogs again.
    {
        RecordingDialogs shortLived;
        KorvaneSetDocDialogs(&shortLived);
    }
    // `newLayerAnswer` starts as true, so false cannot be an answer from `shortLived`.
    EXPECT_FALSE(doc->RunNewLayerDialog());
}

TEST_F(DocumentDialogs, NotesKeepTheTextOnlyWhenEditedAndTheRectangleOnOk)
{
    struct Case
    {
        bool ok;
        bool edited;
        const char* notesAfter;
        bool modifiedAfter;
        // Expected right edge, index 2 of the stored rectangle: 40 as set below, or 30 + 100 = 130
        // from `movedTo`.
        int rightAfter;
    };
    const Case cases[] = {
        {false, true, "before", false, 40},  // closed without OK: nothing changes
        {true, false, "before", false, 130}, // OK untyped: only the rectangle
        {true, true, "typed", true, 130},    // OK typed: the text, the flag and the rectangle
    };
    for (const Case& c : cases) {
        RecordingDialogs dialogs;
        KorvaneSetDocDialogs(&dialogs);
        doc->SetString(QStringLiteral("Notes"), QStringLiteral("before"));
        doc->SetNoteDialogRect(10, 20, 40, 60);
        doc->SetModifiedFlag(false);
        dialogs.notesOk = c.ok;
        dialogs.notesEdited = c.edited;
        dialogs.typedText = QStringLiteral("typed");
        dialogs.movedTo = QRect(30, 40, 100, 50);

        doc->OnNotes();
        EXPECT_EQ(dialogs.shownText, QStringLiteral("before"));
        // The document stores edges but hands over a position and size: 10, 20, 40, 60 becomes
        // width 40 - 10 = 30 and height 60 - 20 = 40.
        EXPECT_EQ(dialogs.shownRect, QRect(10, 20, 30, 40));
        EXPECT_EQ(doc->GetString(QStringLiteral("Notes"), QString(), false), QString::fromLatin1(c.notesAfter))
            << c.ok << c.edited;
        EXPECT_EQ(doc->IsModified(), c.modifiedAfter) << c.ok << c.edited;
        EXPECT_EQ(doc->GetNoteDialogRect(2), c.rightAfter) << c.ok << c.edited;
        // Index 3 is the bottom edge: 40 + 50 = 90 after OK, otherwise the 60 set above.
        EXPECT_EQ(doc->GetNoteDialogRect(3), c.ok ? 90 : 60) << c.ok << c.edited;
    }
}

} // namespace
