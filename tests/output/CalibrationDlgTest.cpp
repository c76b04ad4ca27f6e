// Output > Print calibration page on the desktop: the page printed, then what the user measured
// kept as the printer's scale with its output options, or refused when it cannot be a printer's
// error.
#include "model/TavolDoc.h"
#include "output/CalibrationDlg.h"
#include "output/CalibrationPage.h"
#include "output/OutputCommands.h"
#include "platform/RecordingMessageService.h"
#include "support/Modal.h"
#include "support/Pdf.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

struct MeasuredCase {
    const char* name;
    int ruler; // 0: the 100 mm rulers, 1: the 150 mm ones
    const char* across;
    const char* down;
    double scaleX, scaleY;
};

void PrintTo(const MeasuredCase& c, std::ostream* os)
{
    *os << c.name;
}

const MeasuredCase kMeasured[] = {
    {"short rulers, shrinking across", 0, "97", "101.5", 0.97, 1.015},
    {"long rulers", 1, "147", "150", 0.98, 1.0},
};

class CalibrationCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.OnNewDocument());
        // The printer's options as the desktop keeps them, by its name; its profile stays.
        m_context.loadOptions = [this](const std::string& printer) { return m_kept[printer]; };
        m_context.storeOptions = [this](const std::string& printer, const OutputOptions& options) {
            m_kept[printer] = options;
        };
        m_kept[""].printerProfile = "paper.icc";
    }
    // Prints to a PDF file and answers the measuring dialog with answer.
    bool run(const std::function<void(CalibrationDlg&)>& answer)
    {
        bool asked = false;
        answerPrintDialog(m_dir.filePath(QStringLiteral("rulers.pdf")), [&, answer](QPrintDialog*) {
            answerNextModal([&, answer](QWidget* shown) {
                auto* dialog = qobject_cast<CalibrationDlg*>(shown);
                ASSERT_NE(dialog, nullptr);
                asked = true;
                answer(*dialog);
                if (dialog->isVisible())
                    dialog->reject();
            });
        });
        const bool confirmed = OutputCommands::OnPrintCalibrationPage(m_context);
        EXPECT_TRUE(asked);
        return confirmed;
    }
    static void type(QLineEdit* field, const char* text)
    {
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
    // What is kept for the printer of a PDF file, which has no name.
    const OutputOptions& kept() { return m_kept[""]; }

    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    CTavolDoc m_doc{m_messages};
    OutputContext m_context{m_doc};
    std::map<std::string, OutputOptions> m_kept;
};

class CalibrationMeasured : public CalibrationCommand, public ::testing::WithParamInterface<MeasuredCase> {};

TEST_P(CalibrationMeasured, KeepsThePrintersScaleUnderItsName)
{
    const MeasuredCase& c = GetParam();
    ASSERT_TRUE(run([&](CalibrationDlg& dialog) {
        dialog.rulerBox()->setCurrentIndex(c.ruler);
        type(dialog.acrossField(), c.across);
        type(dialog.downField(), c.down);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    }));
    EXPECT_NEAR(kept().scaleX, c.scaleX, 1e-12);
    EXPECT_NEAR(kept().scaleY, c.scaleY, 1e-12);
    EXPECT_EQ(kept().printerProfile, "paper.icc") << "the printer's other options stay";
    ASSERT_FALSE(m_messages.texts().empty());
    EXPECT_EQ(m_messages.texts().back().rfind("Printer PDF file prints ", 0), 0u) << m_messages.texts().back();

    // The page printed is the rulers', lines and no picture.
    const PdfFacts pdf = readPdf(m_dir.filePath(QStringLiteral("rulers.pdf")));
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_TRUE(pdf.images.isEmpty());
    EXPECT_GT(pdf.fills.size(), 4 * 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, CalibrationMeasured, ::testing::ValuesIn(kMeasured));

TEST_F(CalibrationCommand, AMeasureOffByMoreThanATenthIsRefusedAndTheDialogStays)
{
    bool stayed = false;
    ASSERT_TRUE(run([&](CalibrationDlg& dialog) {
        type(dialog.acrossField(), "100");
        type(dialog.downField(), "85");
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        stayed = dialog.isVisible();
        type(dialog.downField(), "99");
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    }));
    EXPECT_TRUE(stayed);
    ASSERT_GE(m_messages.texts().size(), 2u);
    EXPECT_EQ(m_messages.texts()[m_messages.texts().size() - 2], CalibrationPage::measureProblem(85, 100));
    EXPECT_NEAR(kept().scaleX, 1.0, 1e-12);
    EXPECT_NEAR(kept().scaleY, 0.99, 1e-12);
}

TEST_F(CalibrationCommand, CancellingTheMeasureKeepsNothing)
{
    m_kept[""].scaleX = 1.03;
    EXPECT_FALSE(run([](CalibrationDlg& dialog) { dialog.reject(); }));
    EXPECT_EQ(kept().scaleX, 1.03);
}

} // namespace
} // namespace tavol
