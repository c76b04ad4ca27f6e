// Before the desktop prints or generates, the pictures that print below the threshold are named,
// one line each, with the choice to go on: No prints and writes nothing.
#include "model/TavolDoc.h"
#include "output/GenerationDlg.h"
#include "output/OutputCommands.h"
#include "output/PrintingResolutionDlg.h"
#include "platform/RecordingMessageService.h"
#include "support/Modal.h"
#include "support/Pictures.h"

#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

// Two pages of A4 landscape. Page 1: a small picture blown up to 8 cm (120 x 80 pixels: 38 ppi)
// beside a large one (1200 x 800: 381 ppi); page 2: a smaller one yet (60 x 40: 19 ppi).
class SoftPicturesOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.OnNewDocument());
        add("small.png", 120, 80, {4, 4 + 16.0 / 3, 3, 11});
        add("large.png", 1200, 800, {4, 4 + 16.0 / 3, 15, 23});
        m_doc.newPage();
        add("tiny.png", 60, 40, {4, 4 + 16.0 / 3, 3, 11});
        m_doc.setCurrentPage(0);
        m_doc.history().clear();
        m_context.lowResolutionPpi = 150;
    }

    void add(const char* name, int w, int h, PageRect position)
    {
        ASSERT_TRUE(m_doc.addImage(writeSolidPicture(path(name), w, h, kBlue)));
        m_doc.page().objectAt(m_doc.page().getObjectCount() - 1)->m_position = position;
    }
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    QStringList written() const { return QDir(m_dir.path()).entryList({"*.pdf", "*.jpg"}, QDir::Files, QDir::Name); }

    // Confirms the generation dialog with out.jpg in the test's folder at dpi.
    void answerGeneration(const QString& dpi)
    {
        answerNextModal([=, this](QWidget* shown) {
            auto* dialog = qobject_cast<CGenerationDlg*>(shown);
            ASSERT_NE(dialog, nullptr);
            dialog->folderField()->setText(m_dir.path());
            dialog->fileNameField()->setText(QStringLiteral("out.jpg"));
            dialog->resolutionField()->clear();
            QTest::keyClicks(dialog->resolutionField(), dpi);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    // Confirms the resolution dialog at 30 dpi.
    void answerResolution()
    {
        answerNextModal([](QWidget* shown) {
            auto* dialog = qobject_cast<CPrintingResolutionDlg*>(shown);
            ASSERT_NE(dialog, nullptr);
            dialog->resolutionField()->setText(QStringLiteral("30"));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
    }

    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    CTavolDoc m_doc{m_messages};
    OutputContext m_context{m_doc};
    int m_print_dialogs = 0;
};

enum class Command { Generate, PrintAtResolution, FilePrint };

struct SoftCase {
    const char* name;
    Command command;
    MessageAnswer answer;
    QStringList written; // the files there afterwards
};

void PrintTo(const SoftCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoftPicturesAsked : public SoftPicturesOutput, public ::testing::WithParamInterface<SoftCase> {};

TEST_P(SoftPicturesAsked, NamesEachSoftPictureOfThePagesOutputAndNoStopsIt)
{
    const SoftCase& c = GetParam();
    m_messages.scriptAnswer(c.answer);
    const QString pdf = m_dir.filePath("out.pdf");
    const auto countDialog = [this](QPrintDialog*) { ++m_print_dialogs; };
    const char* question = OutputCommands::kPrintSoftAnyway;
    switch (c.command) {
    case Command::Generate:
        question = OutputCommands::kGenerateSoftAnyway;
        answerGeneration(QStringLiteral("200"));
        OutputCommands::OnGenerateImage(m_context, m_dir.path(), {});
        break;
    case Command::PrintAtResolution:
        answerResolution();
        // The printer is asked for after the question, so only when the user goes on: stopped,
        // the command returns without one (a print dialog unanswered would never return).
        if (c.answer == MessageAnswer::Yes)
            answerPrintDialog(pdf, countDialog);
        EXPECT_EQ(OutputCommands::OnPrintAtResolution(m_context), c.answer == MessageAnswer::Yes);
        EXPECT_EQ(m_print_dialogs, c.answer == MessageAnswer::Yes ? 1 : 0);
        break;
    case Command::FilePrint:
        answerPrintDialog(pdf, countDialog);
        OutputCommands::OnFilePrint(m_context);
        EXPECT_EQ(m_print_dialogs, 1);
        break;
    }
    ASSERT_FALSE(m_messages.shown().empty());
    const RecordingMessageService::Shown& asked = m_messages.shown().front();
    EXPECT_EQ(asked.text, std::string("small.png prints at 38 ppi and may look soft.\n"
                                      "tiny.png prints at 19 ppi and may look soft.\n\n") +
                              question);
    EXPECT_EQ(asked.buttons, MessageButtons::YesNo);
    EXPECT_EQ(asked.caption, OutputCommands::kSoftCaption);
    EXPECT_EQ(written(), c.written);
    if (c.answer == MessageAnswer::No)
        EXPECT_EQ(m_messages.shown().size(), 1u) << "nothing else is told of an output not made";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoftPicturesAsked,
    ::testing::ValuesIn(std::vector<SoftCase>{
        {"Generate image, go on", Command::Generate, MessageAnswer::Yes, {"out-01.jpg", "out-02.jpg"}},
        {"Generate image, stop", Command::Generate, MessageAnswer::No, {}},
        {"Print at a resolution, go on", Command::PrintAtResolution, MessageAnswer::Yes, {"out.pdf"}},
        {"Print at a resolution, stop", Command::PrintAtResolution, MessageAnswer::No, {}},
        {"File > Print, go on", Command::FilePrint, MessageAnswer::Yes, {"out.pdf"}},
        {"File > Print, stop", Command::FilePrint, MessageAnswer::No, {}},
    }));

TEST_F(SoftPicturesOutput, NothingIsAskedWhenNoPictureIsSoftOrTheWarningIsOff)
{
    // The threshold turned off: File > Print prints at once.
    m_context.lowResolutionPpi = 0;
    answerPrintDialog(m_dir.filePath("off.pdf"));
    EXPECT_TRUE(OutputCommands::OnFilePrint(m_context));
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(written(), QStringList{"off.pdf"});

    // Below every picture's figure: nothing to name either.
    m_context.lowResolutionPpi = 19;
    answerPrintDialog(m_dir.filePath("low.pdf"));
    EXPECT_TRUE(OutputCommands::OnFilePrint(m_context));
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(written(), (QStringList{"low.pdf", "off.pdf"}));
}

TEST_F(SoftPicturesOutput, AnImageGeneratedCoarserThanThePicturesNamesOnlyThoseCoarserStill)
{
    // At 30 dpi the image holds no more than 30 pixels an inch: the 38 ppi picture is as sharp as
    // the image, the 19 ppi one is not.
    m_messages.scriptAnswer(MessageAnswer::No);
    answerGeneration(QStringLiteral("30"));
    EXPECT_FALSE(OutputCommands::OnGenerateImage(m_context, m_dir.path(), {}));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, std::string("tiny.png prints at 19 ppi and may look soft.\n\n") +
                                              OutputCommands::kGenerateSoftAnyway);
    EXPECT_TRUE(written().isEmpty());
}

} // namespace
} // namespace tavol
