// The output options as the output commands take them from the user: shown as kept for the
// printer, chosen in the dialogs, refused when a profile cannot be printed through, and kept
// again under the printer that printed, whose own scale correction no dialog overwrites.
#include "model/TavolDoc.h"
#include "output/GenerationDlg.h"
#include "output/OutputCommands.h"
#include "output/OutputOptionsBox.h"
#include "output/PrintingResolutionDlg.h"
#include "platform/RecordingMessageService.h"
#include "support/Modal.h"
#include "support/Pictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace tavol {
namespace {

using namespace testing;

// Each test starts from a new document holding one picture. The options hooks record every printer
// name asked for and every set of options stored, so a test can see what a command read and wrote.
class OutputChoices : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.OnNewDocument());
        ASSERT_TRUE(m_doc.addImage(writeSolidPicture(path("red.png").toStdString(), 60, 40, RGB(220, 20, 20))));
        m_doc.page().objectAt(0)->m_position = {2, 19, 2, 27.7};
        // Every printer was last used sharpening highly, and has measured its scale.
        m_kept.sharpening = Sharpening::High;
        m_kept.scaleX = 1.02;
        m_kept.scaleY = 0.99;
        // The name is recorded first. Options already stored for that printer come back in
        // preference to m_kept, so a printer that was stored reads back its own options. m_kept is
        // read at call time, so a test that changes it before running a command changes what every
        // unstored printer offers.
        m_context.loadOptions = [this](const std::string& printer) {
            m_asked.push_back(printer);
            return m_stored.count(printer) ? m_stored.at(printer) : m_kept;
        };
        // Overwrites per printer name, so m_stored.size() counts the distinct printers stored, not
        // the number of stores.
        m_context.storeOptions = [this](const std::string& printer, const OutputOptions& options) {
            m_stored[printer] = options;
        };
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // What the user chooses in any of the boxes.
    static void choose(OutputOptionsBox& box)
    {
        // The combo indexes are compared with the enum's int values. High here shows that the
        // printer's kept options were loaded before the box was shown.
        EXPECT_EQ(box.sharpeningBox()->currentIndex(), int(Sharpening::High)) << "the printer's kept options";
        box.sharpeningBox()->setCurrentIndex(int(Sharpening::Standard));
        box.finishBox()->setCurrentIndex(int(PaperFinish::Matte));
        box.cutMarksBox()->setChecked(true);
    }
    // choose never touches bleed, so this also checks that bleed stays false instead of being
    // switched on on the way to the store.
    void expectChosenKept(const OutputOptions& options) const
    {
        EXPECT_EQ(options.sharpening, Sharpening::Standard);
        EXPECT_EQ(options.finish, PaperFinish::Matte);
        EXPECT_TRUE(options.cutMarks);
        EXPECT_FALSE(options.bleed);
    }

    QTemporaryDir m_dir;
    // Declaration order matters: m_doc takes m_messages and m_context takes m_doc, so each must be
    // constructed after the member it is given.
    RecordingMessageService m_messages;
    CTavolDoc m_doc{m_messages};
    OutputContext m_context{m_doc};
    OutputOptions m_kept;
    std::vector<std::string> m_asked;
    std::map<std::string, OutputOptions> m_stored;
};

TEST_F(OutputChoices, PrintAtAResolutionKeepsWhatWasChosenWithThePrintersOwnScale)
{
    const QString pdf = path("printed.pdf");
    // The answer is registered before the command runs; the callback then acts on the dialog the
    // command shows.
    answerNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<CPrintingResolutionDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        choose(*dialog->optionsBox());
        dialog->resolutionField()->setText(QStringLiteral("40"));
        // This is set before OK is clicked, because the print dialog only opens after OK and must
        // already have its answer waiting.
        answerPrintDialog(pdf);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(OutputCommands::OnPrintAtResolution(m_context));
    // If the PDF is missing, the first message shown is printed as the reason.
    EXPECT_TRUE(QFile::exists(pdf)) << (m_messages.texts().empty() ? "" : m_messages.texts().front());
    ASSERT_EQ(m_stored.size(), 1u);
    const OutputOptions& stored = m_stored.begin()->second;
    expectChosenKept(stored);
    // The dialogs never show the scale, so the stored values must be exactly m_kept's: the
    // printer's own correction is written back untouched.
    EXPECT_EQ(stored.scaleX, 1.02);
    EXPECT_EQ(stored.scaleY, 0.99);
}

TEST_F(OutputChoices, APrinterProfileThatCannotBeReadIsRefusedWithTheDialogOpen)
{
    QFile notAProfile(path("paper.icc"));
    ASSERT_TRUE(notAProfile.open(QIODevice::WriteOnly));
    // Plain text in a file with a profile's name, so opening it works and reading it as a profile
    // fails.
    notAProfile.write("not a colour profile at all, only words");
    notAProfile.close();
    bool stayedOpen = false;
    answerNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<CPrintingResolutionDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->optionsBox()->profileField()->text().isEmpty());
        // The intent box is enabled only while the profile field holds some text, as the next two
        // checks show from both sides.
        EXPECT_FALSE(dialog->optionsBox()->intentBox()->isEnabled()) << "no profile, nothing to convert with";
        dialog->optionsBox()->profileField()->setText(notAProfile.fileName());
        EXPECT_TRUE(dialog->optionsBox()->intentBox()->isEnabled());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // A refused OK leaves the dialog visible. reject then ends it, so the command returns
        // false rather than hanging.
        stayedOpen = dialog->isVisible();
        dialog->reject();
    });
    EXPECT_FALSE(OutputCommands::OnPrintAtResolution(m_context));
    EXPECT_TRUE(stayedOpen);
    // Exactly one message is shown, and it names the profile file.
    ASSERT_EQ(m_messages.texts().size(), 1u);
    EXPECT_NE(m_messages.texts().front().find("paper.icc"), std::string::npos) << m_messages.texts().front();
    EXPECT_TRUE(m_stored.empty());
}

TEST_F(OutputChoices, ThePrintDialogHasATabOfThePrintQuality)
{
    const QString pdf = path("fitted.pdf");
    bool tabbed = false;
    // The callback is handed the QPrintDialog itself, so the options tab is found among its
    // children.
    answerPrintDialog(pdf, [&](QPrintDialog* dialog) {
        auto* box = dialog->findChild<OutputOptionsBox*>();
        ASSERT_NE(box, nullptr);
        tabbed = true;
        choose(*box);
    });
    ASSERT_TRUE(OutputCommands::OnFilePrint(m_context));
    EXPECT_TRUE(tabbed);
    EXPECT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(m_stored.size(), 1u);
    expectChosenKept(m_stored.begin()->second);
    EXPECT_EQ(m_stored.begin()->second.scaleX, 1.02);
}

TEST_F(OutputChoices, GenerateImageKeepsItsOwnOptionsUnderPictureFiles)
{
    // Set after SetUp but before the command, which works because loadOptions reads m_kept when it
    // is called.
    m_kept.printerProfile = "/nowhere/lab.icc";
    answerNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<CGenerationDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->m_profile, QStringLiteral("/nowhere/lab.icc"));
        // In this dialog the options box has no profile field; the profile lives in the dialog's
        // own field.
        EXPECT_EQ(dialog->optionsBox()->profileField(), nullptr) << "the dialog names its profile itself";
        choose(*dialog->optionsBox());
        dialog->folderField()->setText(m_dir.path());
        dialog->fileNameField()->setText(QStringLiteral("page.png"));
        // The lab's profile is gone: sRGB instead.
        EXPECT_EQ(dialog->profileField()->text(), QStringLiteral("/nowhere/lab.icc"));
        dialog->profileField()->clear();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // Rejects only if OK did not close the dialog. Either way exec ends, and the assertion
        // below then fails the test.
        if (dialog->isVisible())
            dialog->reject();
    });
    ASSERT_TRUE(OutputCommands::OnGenerateImage(m_context, m_dir.path(), {}));
    // Only the picture files name is asked for; no printer's options are read.
    EXPECT_EQ(m_asked, std::vector<std::string>{OutputCommands::kPictureFiles});
    ASSERT_EQ(m_stored.count(OutputCommands::kPictureFiles), 1u);
    const OutputOptions& stored = m_stored.at(OutputCommands::kPictureFiles);
    expectChosenKept(stored);
    // The cleared field is stored as an empty profile, replacing the kept one.
    EXPECT_TRUE(stored.printerProfile.empty());
    EXPECT_TRUE(QFile::exists(path("page.png")));
}

} // namespace
} // namespace tavol
