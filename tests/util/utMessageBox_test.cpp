// The message box path: splash closed first, default caption, string-table texts, the default and recording
// sinks, and the application-services defaults.
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"

#include "resources/kfxStringTable.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the application's services. Tests can change the product name and read how often
// the splash screen was asked to close.
class FakeServices : public utAppServices
{
public:
    QString GetProductName() const override { return productName; }
    void HideSplashScreen() override { ++splashHides; }
    QString GetJobUnitsName() const override { return QStringLiteral("units of the job"); }
    void ChangeWorkingCount(bool) override {}

    QString productName = QStringLiteral("Test Product");
    int splashHides = 0;
};

// Installs services for one scope and puts back the earlier ones at its end, so that a test cannot
// leave a global pointer to an object on its own stack.
class ScopedServices
{
public:
    // The member initialiser runs before the constructor body, so the earlier pointer is saved
    // before it is replaced.
    explicit ScopedServices(utAppServices* s) : m_previous(utGetAppServices()) { utSetAppServices(s); }
    ~ScopedServices() { utSetAppServices(m_previous); }

private:
    utAppServices* m_previous;
};

TEST(MessageBox, ClosesTheSplashAndUsesTheProductNameAsCaption)
{
    FakeServices services;
    // Declared after the services object and therefore destroyed before it, so the global pointer
    // does not outlive what it points to.
    ScopedServices installed(&services);
    utRecordingMessageSink sink;
    utScopedMessageSink scoped(&sink);

    // The sink hands out these answers in order, one for each message box.
    sink.answers = {IDYES};
    EXPECT_EQ(utMessageBox(QStringLiteral("<h2>Question</h2>"), MB_USERICON | MB_YESNO), IDYES);
    EXPECT_EQ(services.splashHides, 1);
    ASSERT_EQ(sink.messages.size(), size_t(1));
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("<h2>Question</h2>"));
    // 0x80 for MB_USERICON combined with 0x04 for MB_YESNO: the flags reach the sink unchanged.
    EXPECT_EQ(sink.messages[0].flags, 0x84u);
    EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Test Product"));
    EXPECT_FALSE(sink.messages[0].plain);

    // A caption of its own is kept; with the answers used up the sink answers IDOK.
    EXPECT_EQ(utMessageBox(QStringLiteral("x"), MB_OK, QStringLiteral("Own caption")), IDOK);
    EXPECT_EQ(sink.messages[1].caption, QStringLiteral("Own caption"));
    EXPECT_EQ(services.splashHides, 2);
}

TEST(MessageBox, ById)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scoped(&sink);
    sink.answers = {IDCANCEL};
    EXPECT_EQ(utMessageBoxId(103, 0x80), IDCANCEL);
    // An id with no entry in the string table still shows a box, with a fixed text. The value is
    // above the largest signed 32-bit number, so it also checks that ids are handled as unsigned.
    // The single prepared answer is used up, hence IDOK.
    EXPECT_EQ(utMessageBoxId(4000000000u, 0x181), IDOK);
    ASSERT_EQ(sink.messages.size(), size_t(2));
    EXPECT_EQ(sink.messages[0].text,
              QString::fromUtf8("Ocorreu um erro ao ordenar os contornos - verifique se existem sobreposições"));
    EXPECT_EQ(sink.messages[0].flags, 0x80u);
    EXPECT_EQ(sink.messages[1].text, QStringLiteral("UNKNOWN STRING REQUESTED"));
    EXPECT_EQ(sink.messages[1].flags, 0x181u);
    // Without services the caption is the built-in product name.
    EXPECT_EQ(sink.messages[1].caption, QStringLiteral("Kerfix Pro"));
}

TEST(MessageBox, WithoutASinkGoesToStandardErrorAndAnswersOk)
{
    // A sink left over from another test would take the messages and nothing would reach standard
    // error.
    ASSERT_EQ(utGetMessageSink(), nullptr);
    ::testing::internal::CaptureStderr();
    // The markup is dropped, the run of breaks and the rule between the two texts shrinks to one
    // empty line, and "&amp;" becomes "&".
    const int answer = utMessageBox(
        QString::fromUtf8("<h2><font color='maroon'>Erro</font></h2><br><hr><br>\nLinha 2 &amp; ç"), MB_YESNOCANCEL);
    utPlainMessageBox(QStringLiteral("Geometry Error"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Nobody can press a button here, so the answer is IDOK even though the box offers yes, no and
    // cancel.
    EXPECT_EQ(answer, IDOK);
    // Each message is preceded by its caption and a colon and closed by a line end; the two
    // escaped bytes are "ç" in UTF-8.
    EXPECT_EQ(err, "Kerfix Pro: Erro\n\nLinha 2 & \xC3\xA7\nKerfix Pro: Geometry Error\n");
}

TEST(MessageBox, PlainBoxGoesToTheSink)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scoped(&sink);
    utPlainMessageBox(QStringLiteral("Internal Error - 0x39DF"));
    ASSERT_EQ(sink.messages.size(), size_t(1));
    // The plain flag is how the recording tells this call from utMessageBox, which leaves it
    // false.
    EXPECT_TRUE(sink.messages[0].plain);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Internal Error - 0x39DF"));
}

TEST(MessageSink, ScopedSinkRestoresThePreviousOne)
{
    utRecordingMessageSink outer;
    utRecordingMessageSink inner;
    {
        utScopedMessageSink a(&outer);
        {
            utScopedMessageSink b(&inner);
            EXPECT_EQ(utGetMessageSink(), &inner);
            utMessageBox(QStringLiteral("to inner"));
        }
        // Leaving the inner scope must bring back the outer sink, not clear the sink altogether.
        EXPECT_EQ(utGetMessageSink(), &outer);
        utMessageBox(QStringLiteral("to outer"));
    }
    EXPECT_EQ(utGetMessageSink(), nullptr);
    ASSERT_EQ(inner.messages.size(), size_t(1));
    ASSERT_EQ(outer.messages.size(), size_t(1));
    EXPECT_EQ(outer.messages[0].text, QStringLiteral("to outer"));
}

TEST(AppServices, DefaultsWithoutTheShell)
{
    // The defaults apply while no services are installed, so a leftover pointer from another test
    // would make the rest meaningless.
    ASSERT_EQ(utGetAppServices(), nullptr);
    EXPECT_EQ(GetProductName(), QStringLiteral("Kerfix Pro"));
    HideSplashScreen(); // nothing to hide, nothing happens
    utSetInMM(true);
    EXPECT_EQ(GetJobUnitsName(), QStringLiteral("mm"));
    utSetInMM(false);
    EXPECT_EQ(GetJobUnitsName(), QStringLiteral("polegadas"));
    // The unit setting is shared by the whole process, so the test ends with millimetres switched
    // back on.
    utSetInMM(true);
    EXPECT_TRUE(InMM());
}

TEST(AppServices, InstalledServicesAnswer)
{
    FakeServices services;
    ScopedServices installed(&services);
    EXPECT_EQ(utGetAppServices(), &services);
    EXPECT_EQ(GetProductName(), QStringLiteral("Test Product"));
    // The installed services decide the unit name; the millimetre setting that gives the default
    // name is not consulted for it.
    EXPECT_EQ(GetJobUnitsName(), QStringLiteral("units of the job"));
    HideSplashScreen();
    EXPECT_EQ(services.splashHides, 1);
    // A product name the services cannot give falls back to the built-in one.
    services.productName.clear();
    EXPECT_EQ(GetProductName(), QStringLiteral("Kerfix Pro"));
}

} // namespace
