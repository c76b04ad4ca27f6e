/*
 * Tests how the printing resolution dialog checks what is typed when OK is pressed. Each table
 * case opens the dialog for paper of 29.7 by 21 cm and types its text into the field that opened
 * at 200. It then clicks OK and looks at whether the dialog closed accepted, holding the typed
 * number, or stayed open having shown exactly the expected message. A second test checks that the
 * True size box sets the dialog's flag when OK closes it, but not when it is rejected.
 */
#include "output/PrintingResolutionDlg.h"

#include "platform/RecordingMessageService.h"
#include "support/Modal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tavol {
namespace {

struct ResolutionCase {
    const char* typed;
    bool accepted;
    // An empty string here means the dialog must show no message at all.
    const char* message; // shown at OK, empty for none
};

void PrintTo(const ResolutionCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class PrintingResolution : public ::testing::TestWithParam<ResolutionCase> {};

// On A4 landscape paper, opened at 200 dpi.
TEST_P(PrintingResolution, OkTakesOnlyAResolutionThatCanBeRendered)
{
    const ResolutionCase& c = GetParam();
    RecordingMessageService messages;
    CPrintingResolutionDlg dialog(messages, 29.7, 21);
    bool stayedOpen = false;
    testing::answerNextModal([&](QWidget*) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Resolution "));
        EXPECT_EQ(dialog.resolutionField()->text(), QStringLiteral("200"));
        dialog.resolutionField()->setText(QString::fromLatin1(c.typed));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        // Being still visible after OK means the text was refused; reject then lets exec return.
        stayedOpen = dialog.isVisible();
        if (stayedOpen)
            dialog.reject();
    });
    const int result = dialog.exec();
    EXPECT_EQ(result == QDialog::Accepted, c.accepted);
    // The dialog stays open exactly when it was not accepted.
    EXPECT_EQ(stayedOpen, !c.accepted);
    EXPECT_EQ(messages.texts(), *c.message ? std::vector<std::string>({c.message}) : std::vector<std::string>());
    if (c.accepted) {
        // Compared exactly with the typed text parsed as a double, so for example "0.5" gives 0.5.
        EXPECT_EQ(dialog.m_resolution, QString::fromLatin1(c.typed).toDouble());
    }
}

const ResolutionCase kResolutionCases[] = {
    {"300", true, ""},
    {"0.5", true, ""},
    {"1666", true, ""},  // 19480 x 13774, just within 2^28 pixels
    {"1667", false, CPrintingResolutionDlg::kRefused},
    {"3000", false, CPrintingResolutionDlg::kRefused}, // 35079 pixels across
    {"0", false, CPrintingResolutionDlg::kRefused},
    {"-200", false, CPrintingResolutionDlg::kRefused},
    {"abc", false, "Please enter a number."},
};

INSTANTIATE_TEST_SUITE_P(Table, PrintingResolution, ::testing::ValuesIn(kResolutionCases));

TEST(PrintingResolutionTrueSize, TheBoxGivesTrueSizeOnOkOnly)
{
    RecordingMessageService messages;
    // A fresh dialog is made for each pass, first cancelled and then accepted, while one message
    // service is shared by both.
    for (const bool ok : {false, true}) {
        CPrintingResolutionDlg dialog(messages, 10, 15);
        testing::answerNextModal([&](QWidget*) {
            EXPECT_EQ(dialog.trueSizeBox()->text(), QStringLiteral("True size"));
            EXPECT_FALSE(dialog.trueSizeBox()->isChecked()); // fitted, as printing always was
            QTest::mouseClick(dialog.trueSizeBox(), Qt::LeftButton, {}, QPoint(5, dialog.trueSizeBox()->height() / 2));
            EXPECT_TRUE(dialog.trueSizeBox()->isChecked());
            if (ok)
                QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            else
                dialog.reject();
        });
        EXPECT_EQ(dialog.exec() == QDialog::Accepted, ok);
        // The box is checked in both passes, but the flag follows it only when OK closed the
        // dialog.
        EXPECT_EQ(dialog.m_true_size, ok);
    }
    // Neither pass may show any message.
    EXPECT_TRUE(messages.texts().empty());
}

} // namespace
} // namespace tavol
