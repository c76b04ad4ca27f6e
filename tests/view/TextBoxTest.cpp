// Text boxes in the page view: inserting one, the commands that act on the selection (a quarter
// turn, copy and paste beside a picture, the ones that make no sense for words), editing the
// words in place, the style dialog, and the frame an empty box shows on the screen only.
#include "view/TavolView.h"

#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/TavolDoc.h"
#include "output/OutputRendering.h"
#include "platform/CommandIds.h"
#include "platform/RecordingMessageService.h"
#include "platform/Surface.h"
#include "support/Modal.h"
#include "support/Pictures.h"
#include "support/ShownView.h"
#include "view/TextEditor.h"
#include "view/TextStyleBox.h"
#include "view/TextStyleDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace tavol {
namespace {

// One picture (400 x 300) in an 800 x 600 page view; text boxes are inserted by the tests.
class TextBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        const QString name = dir.filePath("p.png");
        ASSERT_TRUE(doc.addImage(testing::writeQuadrantPicture(name.toStdString(), 400, 300)));
        view = testing::shownView(doc);
    }

    bool run(int id) { return view->OnCmdMsg(id); }
    bool enabled(int id)
    {
        CmdUI ui;
        view->OnUpdateCmdUI(id, ui);
        return ui.enabled;
    }
    // Inserts a text box through its command; its index.
    int insert()
    {
        EXPECT_TRUE(run(ID_EDIT_INSERT_TEXT));
        view->viewport()->grab();
        return doc.page().getObjectCount() - 1;
    }
    CDrawableText& text(int index) { return static_cast<CDrawableText&>(*doc.page().objectAt(index)); }
    // The centre of an object as the view shows it, in the viewport's pixels.
    QPoint centreOf(int index) const
    {
        const IntRect r = PageToScreen(view->pageRect(), view->pageRegion(), doc.page().objectAt(index)->m_position);
        const IntPoint scroll = view->scrollPosition();
        return {(r.left + r.right) / 2 - scroll.x, (r.top + r.bottom) / 2 - scroll.y};
    }
    QTextEdit* editor() const { return view->textEditor().editor(); }

    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc{messages};
    std::unique_ptr<CTavolView> view;
};

TEST_F(TextBoxes, InsertingPutsOneSelectedBoxInTheMiddleAsOneStepThatUndoTakesBack)
{
    const int steps = doc.history().count();
    const int index = insert();
    ASSERT_EQ(index, 1);
    ASSERT_EQ(doc.page().objectAt(index)->GetType(), "text");
    EXPECT_EQ(text(index).m_text, "Text");
    EXPECT_EQ(view->selectedObject(), index);
    EXPECT_EQ(doc.page().getZOrder().front(), index);
    const PageRect& p = text(index).m_position;
    EXPECT_NEAR((p.left + p.right) / 2, doc.getPaperWidth() / 2, 1e-9);
    EXPECT_NEAR((p.top + p.bottom) / 2, doc.getPaperHeight() / 2, 1e-9);
    EXPECT_EQ(doc.history().count(), steps + 1);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Insert text"));
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_EQ(doc.page().getObjectCount(), 1);
    EXPECT_TRUE(view->selection().empty());
}

// Which commands a selected text box takes and which it leaves disabled, and the reverse for a
// picture.
struct EnabledCase {
    const char* name;
    int id;
    bool forText, forPicture;
};

void PrintTo(const EnabledCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextCommandsEnabled : public TextBoxes, public ::testing::WithParamInterface<EnabledCase> {};

TEST_P(TextCommandsEnabled, FollowWhatTheSelectionIs)
{
    const int index = insert();
    view->setSelectedObject(index);
    EXPECT_EQ(enabled(GetParam().id), GetParam().forText);
    view->setSelectedObject(0);
    EXPECT_EQ(enabled(GetParam().id), GetParam().forPicture);
}

const EnabledCase kEnabledCases[] = {
    {"Crop", ID_CONTEXT_CROPIMAGE, false, true},
    {"OriginalRatio", ID_CONTEXT_ORIGINALRATIO, false, true},
    {"Uncrop", ID_CONTEXT_UNCROP, false, true},
    {"Rotate90", ID_CONTEXT_ROTATE90, true, true},
    {"TextStyle", ID_CONTEXT_TEXTSTYLE, true, false},
    {"Duplicate", ID_CONTEXT_DUPLICATE, true, true},
    {"Delete", ID_CONTEXT_DELETEOBJECT, true, true},
    {"Copy", ID_EDIT_COPY, true, true},
    {"Cut", ID_EDIT_CUT, true, true},
};

INSTANTIATE_TEST_SUITE_P(Table, TextCommandsEnabled, ::testing::ValuesIn(kEnabledCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextBoxes, AQuarterTurnSwapsTheSidesAndTurnsTheWordsInOneStep)
{
    const int index = insert();
    const PageRect before = text(index).m_position;
    const int steps = doc.history().count();
    ASSERT_TRUE(run(ID_CONTEXT_ROTATE90));
    const PageRect after = text(index).m_position;
    EXPECT_EQ(text(index).m_quarter_turns, 1);
    EXPECT_DOUBLE_EQ(after.left, before.left);
    EXPECT_DOUBLE_EQ(after.top, before.top);
    EXPECT_NEAR(after.right - after.left, before.bottom - before.top, 1e-9);
    EXPECT_NEAR(after.bottom - after.top, before.right - before.left, 1e-9);
    EXPECT_EQ(doc.history().count(), steps + 1);
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_EQ(text(index).m_quarter_turns, 0);
    EXPECT_EQ(text(index).m_position, before);
}

TEST_F(TextBoxes, CopyAndPasteOfATextBoxAndAPictureKeepsBothAndTheirStacking)
{
    const int index = insert();
    text(index).m_text = "Lena is 7!";
    // The picture on top of the text box: the paste must keep that order.
    doc.page().setZOrder({0, index});
    view->setSelection({index, 0});
    ASSERT_TRUE(run(ID_EDIT_COPY));
    const int steps = doc.history().count();
    ASSERT_TRUE(run(ID_EDIT_PASTE));
    ASSERT_EQ(doc.page().getObjectCount(), 4);
    EXPECT_EQ(doc.history().count(), steps + 1);
    int pastedText = -1, pastedPicture = -1;
    for (int i = 2; i < 4; ++i)
        (doc.page().objectAt(i)->GetType() == "text" ? pastedText : pastedPicture) = i;
    ASSERT_GE(pastedText, 0);
    ASSERT_GE(pastedPicture, 0);
    EXPECT_EQ(text(pastedText).m_text, "Lena is 7!");
    EXPECT_EQ(text(pastedText).m_style, text(index).m_style);
    EXPECT_EQ(static_cast<const CDrawableImage&>(*doc.page().objectAt(pastedPicture)).location(),
              static_cast<const CDrawableImage&>(*doc.page().objectAt(0)).location());
    // On their originals they would hide them: half a centimetre aside, both alike.
    EXPECT_NEAR(text(pastedText).m_position.left, text(index).m_position.left + CTavolDoc::kPasteOffset, 1e-9);
    // Above the originals, the picture still above the words.
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{pastedPicture, pastedText, 0, index}));
    const std::vector<int> selected = view->selection();
    EXPECT_EQ(selected.size(), 2u);
}

// However editing in place ends, the words typed are kept, as one step.
struct EndCase {
    const char* name;
    std::function<void(CTavolView&, QTextEdit&, const QPoint& elsewhere)> end;
    bool secondPage = false; // the composition has a page after the one edited
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditInPlace : public TextBoxes, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EditInPlace, DoubleClickTypeAndEndKeepsTheWordsAsOneStep)
{
    if (GetParam().secondPage) {
        doc.newPage();
        doc.setCurrentPage(0);
        view->pagesChanged();
    }
    const int index = insert();
    // Held by address: the page shown may change before the words are looked at.
    CDrawableText& box = text(index);
    const PageRect placed = box.m_position;
    view->setSelectedObject(-1);
    const int steps = doc.history().count();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centreOf(index));
    ASSERT_TRUE(view->textEditor().isOpen());
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Text"));
    // The font at the view's zoom: the box's points in the view's pixels.
    const double pixelsPerPoint =
        view->pageRect().width() / doc.getPaperWidth() / (72.0 / 2.54);
    EXPECT_NEAR(editor()->font().pixelSize(), box.m_style.size * pixelsPerPoint, 1.0);
    // Typed over the words, which the editor opens selected; Enter makes a new line.
    QTest::keyClicks(editor(), "Lena");
    QTest::keyClick(editor(), Qt::Key_Return);
    QTest::keyClicks(editor(), "is 7!");
    const QPoint elsewhere(10, 10); // beside the paper
    GetParam().end(*view, *editor(), elsewhere);
    EXPECT_FALSE(view->textEditor().isOpen());
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(box.m_text, "Lena\nis 7!");
    // A box of one line grows down to hold the two typed; its top and sides stay.
    EXPECT_GE(box.m_position.bottom - box.m_position.top, 2 * box.m_style.size * 1.25 / (72.0 / 2.54));
    EXPECT_EQ(box.m_position.top, placed.top);
    EXPECT_EQ(box.m_position.left, placed.left);
    // The step made by editing, and no other: the click before it selected and raised nothing
    // that was not already on top.
    EXPECT_EQ(doc.history().count(), steps + 1);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Edit text"));
    doc.history().undo();
    EXPECT_EQ(box.m_text, "Text");
    EXPECT_EQ(box.m_position, placed);
}

const EndCase kEndCases[] = {
    {"Escape", [](CTavolView&, QTextEdit& editor, const QPoint&) { QTest::keyClick(&editor, Qt::Key_Escape); }},
    {"ClickElsewhere",
     [](CTavolView& view, QTextEdit&, const QPoint& at) { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at); }},
    {"ACommand", [](CTavolView& view, QTextEdit&, const QPoint&) { view.OnCmdMsg(ID_CONTEXT_FITPAGEINSCREEN); }},
    {"Saving",
     [](CTavolView& view, QTextEdit&, const QPoint&) {
         QTemporaryDir where;
         const std::string file = where.filePath("saved.tavol").toStdString();
         ASSERT_TRUE(view.GetDocument()->OnSaveDocument(file));
         EXPECT_NE(testing::readFile(file).find("is 7!"), std::string::npos); // in the file written
     }},
    {"AnotherPage",
     [](CTavolView& view, QTextEdit&, const QPoint&) {
         view.GetDocument()->setCurrentPage(1);
         view.pagesChanged();
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Ways, EditInPlace, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextBoxes, EditingThatChangesNothingMakesNoStep)
{
    const int index = insert();
    const int steps = doc.history().count();
    ASSERT_TRUE(view->editText(index));
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_EQ(text(index).m_text, "Text");
    EXPECT_EQ(doc.history().count(), steps);
}

TEST_F(TextBoxes, WordsTypedAreMadeFitToHold)
{
    const int index = insert();
    ASSERT_TRUE(view->editText(index));
    editor()->setPlainText(QString::fromUtf8("a\u0007b\r\nc"));
    ASSERT_TRUE(view->finishTextEditing());
    EXPECT_EQ(text(index).m_text, CDrawableText::cleaned("a\u0007b\r\nc"));
    EXPECT_EQ(text(index).m_text, "ab\nc");
}

TEST_F(TextBoxes, TheStyleDialogChangesTheLookInOneStepAndRefusesASizeOutOfRange)
{
    const int index = insert();
    const TextStyle before = text(index).m_style;
    const PageRect placed = text(index).m_position;
    const int steps = doc.history().count();
    bool refused = false;
    testing::answerNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<CTextStyleDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        TextStyleBox& box = *dialog->styleBox();
        box.sizeField()->setText("0");
        dialog->accept(); // refused: the dialog stays
        refused = dialog->isVisible() && !messages.shown().empty();
        box.sizeField()->setText("24");
        box.boldField()->setChecked(true);
        box.alignField()->setCurrentIndex(int(TextAlign::Centre));
        box.paperBehindField()->setChecked(true);
        dialog->accept();
    });
    ASSERT_TRUE(run(ID_CONTEXT_TEXTSTYLE));
    EXPECT_TRUE(refused);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().front().text, "The size must be at least 1 pt and at most 1000 pt.");
    const TextStyle& after = text(index).m_style;
    EXPECT_EQ(after.size, 24);
    EXPECT_TRUE(after.bold);
    EXPECT_EQ(after.align, TextAlign::Centre);
    EXPECT_TRUE(after.paperBehind);
    EXPECT_EQ(after.family, before.family); // a family left alone stays the one asked for
    // Larger words get a box that holds them, in the same step.
    const PageRect& grown = text(index).m_position;
    EXPECT_GE(grown.bottom - grown.top, text(index).heightForLines() - 1e-9);
    EXPECT_EQ(doc.history().count(), steps + 1);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Text style"));
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_EQ(text(index).m_style, before);
    EXPECT_EQ(text(index).m_position, placed);
}

TEST_F(TextBoxes, AnEmptyBoxShowsItsFrameOnTheScreenButNotInOutput)
{
    const int index = insert();
    text(index).m_text.clear();
    text(index).m_position = {1, 2, 1, 10}; // beside the picture, on bare paper
    view->setSelectedObject(-1);
    const QImage shown = view->viewport()->grab().toImage();
    const IntRect r = PageToScreen(view->pageRect(), view->pageRegion(), text(index).m_position);
    const COLORREF paper = doc.getBackgroundColor();
    auto marked = [&](const QImage& image, int y, int offsetX) {
        int count = 0;
        for (int x = r.left + 4; x < r.right - 4; ++x)
            if (image.pixelColor(x - offsetX, y).rgb() != QColor(GetRValue(paper), GetGValue(paper), GetBValue(paper)).rgb())
                ++count;
        return count;
    };
    const IntPoint scroll = view->scrollPosition();
    EXPECT_GT(marked(shown, r.top - scroll.y, scroll.x), 0); // the dashed frame on the screen
    // Output of the same page: paper where the frame was.
    const QSize size(view->pageRect().right + 8, view->pageRect().bottom + 8);
    QImage output(size, QImage::Format_RGB32);
    output.fill(Qt::white);
    {
        Surface surface(output);
        renderComposition(doc, surface, view->pageRect(), RenderOverlay{});
    }
    EXPECT_EQ(marked(output, r.top, 0), 0);
}

} // namespace
} // namespace tavol
