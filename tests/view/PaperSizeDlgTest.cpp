// The paper size dialog: the usual papers and their orientation beside the two fields, which
// stay the truth.
#include "view/PaperSizeDlg.h"

#include "model/PaperPresets.h"
#include "platform/RecordingMessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tavol {
namespace {

class PaperSizeDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before show(), so the dialog opens on these values; the first test expects them to
        // appear as A4 in landscape.
        dialog.m_paper_width = 29.7;
        dialog.m_paper_height = 21;
        dialog.show();
        // Key and mouse clicks need the window on screen; the assertion ends the test if it never
        // appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // The list's rows follow paperPresets() in order, so a preset's position here is its row; an
    // unknown name gives -1.
    int indexOf(const char* name) const
    {
        const auto presets = paperPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (QString::fromLatin1(presets[i].name) == QLatin1String(name))
                return int(i);
        return -1;
    }
    QString shown() const { return dialog.paperList()->currentText(); }
    QString fields() const { return dialog.widthField()->text() + " x " + dialog.heightField()->text(); }
    // Picks a paper as the user does: the list opened from the keyboard, moved to it, Enter.
    void choose(int index)
    {
        QComboBox* list = dialog.paperList();
        list->setFocus();
        // Each key must move the selection; if one does not (for example, an index of -1 or past
        // the end), the assertion fails and returns from this helper instead of looping forever.
        while (list->currentIndex() != index) {
            const int before = list->currentIndex();
            QTest::keyClick(list, before < index ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(list->currentIndex(), before);
        }
    }
    void type(QLineEdit* field, const QString& text)
    {
        // Selecting everything first makes the typed text replace the field's contents instead of
        // being inserted into them.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    void click(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2)); }

    // Declared before the dialog, so it is built first and destroyed last; the dialog is given a
    // reference to it.
    RecordingMessageService messages;
    CPaperSizeDlg dialog{messages};
};

TEST_F(PaperSizeDlg, OpensShowingThePaperAndOrientationOfTheFields)
{
    EXPECT_EQ(fields(), "29.7 x 21");
    EXPECT_EQ(shown(), QString::fromUtf8("A4 (21 \u00D7 29.7 cm)"));
    EXPECT_TRUE(dialog.landscapeButton()->isChecked());
    EXPECT_FALSE(dialog.portraitButton()->isChecked());
    EXPECT_FALSE(dialog.placeAnewBox()->isChecked());
    ASSERT_EQ(dialog.paperList()->count(), int(paperPresets().size()) + 1);
    EXPECT_EQ(dialog.paperList()->itemText(dialog.paperList()->count() - 1), "Other size");
    EXPECT_EQ(dialog.placeAnewBox()->text(), "Place pictures anew");
}

TEST_F(PaperSizeDlg, ChoosingAPaperOrAnOrientationFillsTheFields)
{
    choose(indexOf("10x15"));
    EXPECT_EQ(fields(), "15 x 10"); // in the orientation shown
    click(dialog.portraitButton());
    EXPECT_EQ(fields(), "10 x 15");
    EXPECT_TRUE(dialog.portraitButton()->isChecked());
    choose(indexOf("A3"));
    EXPECT_EQ(fields(), "29.7 x 42");
    click(dialog.landscapeButton());
    EXPECT_EQ(fields(), "42 x 29.7");
    // Turning a size of its own turns it as typed; "Other size" leaves the fields alone.
    type(dialog.widthField(), "12.34");
    type(dialog.heightField(), "56.7");
    EXPECT_EQ(shown(), "Other size");
    EXPECT_TRUE(dialog.portraitButton()->isChecked());
    click(dialog.landscapeButton());
    EXPECT_EQ(fields(), "56.7 x 12.34");
    // The last row is "Other size", one past the presets.
    choose(dialog.paperList()->count() - 1);
    EXPECT_EQ(fields(), "56.7 x 12.34");

    // The OK button is found by its object name "1"; the click closes the dialog and writes the
    // fields back to m_paper_width and m_paper_height.
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_paper_width, 56.7);
    EXPECT_EQ(dialog.m_paper_height, 12.34);
    // Valid sizes close the dialog without telling the user anything.
    EXPECT_TRUE(messages.texts().empty());
}

struct Typed {
    const char* width;
    const char* height;
    // For example, 20 x 31 matches no preset, so its row leaves this null.
    const char* paper; // the list's name of it, or null for "Other size"
    bool portrait;
};

void PrintTo(const Typed& c, std::ostream* os)
{
    *os << c.width << " x " << c.height;
}

class TypedPaper : public PaperSizeDlg, public ::testing::WithParamInterface<Typed> {};

TEST_P(TypedPaper, ShowsThePaperItIs)
{
    const Typed& c = GetParam();
    type(dialog.widthField(), c.width);
    type(dialog.heightField(), c.height);
    // A null paper means no preset matches, so the list must show the "Other size" row.
    EXPECT_EQ(shown(), c.paper ? dialog.paperList()->itemText(indexOf(c.paper)) : QStringLiteral("Other size"));
    EXPECT_EQ(dialog.portraitButton()->isChecked(), c.portrait);
    EXPECT_NE(dialog.landscapeButton()->isChecked(), c.portrait);
}

// In the last row the height is emptied after the width has made 20 x 21, which is taller than
// wide, so portrait stays checked once the size is gone.
INSTANTIATE_TEST_SUITE_P(Table, TypedPaper,
                         ::testing::ValuesIn(std::vector<Typed>{
                             {"21", "29.7", "A4", true},
                             {"21.6", "27.9", "Letter", true},
                             {"35.56", "21.59", "Legal", false},
                             {"18", "13", "13x18", false},
                             {"20", "30", "20x30", true},
                             {"20", "31", nullptr, true},
                             {"20", "20", nullptr, false}, // square: the orientation shown stays
                             {"20", "", nullptr, true}, // 20 x 21 while typed; no size then
                         }));

} // namespace
} // namespace tavol
