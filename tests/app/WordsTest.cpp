// Words on the page in the desktop: a text box put in with Ctrl+T and taken back with Ctrl+Z, the
// style and in-place editing reached from the window, Captions... on the selected pictures and
// on all of them, the header and footer dialog, and a text box dragged onto another page.
#include "AppFixture.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "support/Modal.h"
#include "support/Pictures.h"
#include "view/CaptionsDlg.h"
#include "view/HeaderFooterDlg.h"
#include "view/PageList.h"
#include "view/TavolView.h"
#include "view/TextEditor.h"
#include "view/TextStyleBox.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <ostream>

namespace tavol {
namespace {

using testing::AppFixture;

// Every test starts through open(), which fills view, doc and list. These stay null until open()
// succeeds, so each test asserts open() before touching them.
class Words : public AppFixture {
protected:
    // Opens a composition of two pictures on one page, or, with twoPages, the same again on a
    // second page (Duplicate page), showing the first.
    bool open(bool twoPages = false)
    {
        // The composition is written from two solid-colour pictures, red then blue. A false start
        // ends open() before any pointer is filled in.
        if (!start({writeComposition("words.tavol", {testing::kRed, testing::kBlue})}))
            return false;
        view = frame()->activeView();
        doc = view ? view->GetDocument() : nullptr;
        list = frame()->activeChild() ? frame()->activeChild()->pageList() : nullptr;
        // waitForPictures runs only once the view, the document and the page list are all known.
        // Any one of them missing makes open() return false.
        if (!view || !doc || !list || !waitForPictures())
            return false;
        // Duplicate page adds a copy of the current page after it, and Previous page goes back.
        // Page 0 is showing, and page 1 holds the same two pictures at indices 0 and 1.
        if (twoPages) {
            frame()->routeCommand(ID_PAGE_DUPLICATE);
            frame()->routeCommand(ID_PAGE_PREVIOUS);
        }
        // The window is activated and the view focused so that key clicks sent to the frame reach
        // the shortcuts. The viewport is rendered once before the test goes on, and open()
        // succeeds only if the window really becomes active.
        frame()->activateWindow();
        view->setFocus();
        view->viewport()->grab();
        return QTest::qWaitForWindowActive(frame());
    }
    const CDrawableImage& picture(int page, int index) const
    {
        // The static_cast takes the object at that index to be a picture. Callers pass index 0 or
        // 1, which open() filled with the two pictures.
        return static_cast<const CDrawableImage&>(*doc->pageAt(page).objectAt(index));
    }

    CTavolView* view = nullptr;
    CTavolDoc* doc = nullptr;
    PageList* list = nullptr;
};

TEST_F(Words, CtrlTPutsATextBoxInAndCtrlZTakesItOut)
{
    ASSERT_TRUE(open());
    const QAction* action = frame()->commandAction(ID_EDIT_INSERT_TEXT);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("&Text\tCtrl+T"));
    // History length before the key press, so the checks below count only what Ctrl+T and Ctrl+Z
    // do.
    const int steps = doc->history().count();
    QTest::keyClick(frame(), Qt::Key_T, Qt::ControlModifier);
    // The new text box goes after the two pictures, at index 2, and becomes the selected object.
    ASSERT_EQ(doc->page().getObjectCount(), 3);
    ASSERT_EQ(doc->page().objectAt(2)->GetType(), "text");
    EXPECT_EQ(view->selectedObject(), 2);
    EXPECT_EQ(doc->history().count(), steps + 1);
    QTest::keyClick(frame(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->page().getObjectCount(), 2);
    // The count stays at steps + 1 while the index falls back to steps. Undo moves the position in
    // the history and keeps the step for redo.
    EXPECT_EQ(doc->history().count(), steps + 1);
    EXPECT_EQ(doc->history().index(), steps);
}

TEST_F(Words, WordsBeingTypedAreTakenWhenTheCompositionIsSavedWithCtrlS)
{
    ASSERT_TRUE(open());
    QTest::keyClick(frame(), Qt::Key_T, Qt::ControlModifier);
    // editText opens the in-place editor on the new box, and the focused widget is then where the
    // typed keys land.
    ASSERT_TRUE(view->editText(2));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Lena is 7!");
    QTest::keyClick(frame(), Qt::Key_S, Qt::ControlModifier);
    // Saving with the editor open must close it and take its words into the box first. Otherwise
    // the file would lack the text and the document would still be marked changed.
    EXPECT_FALSE(view->textEditor().isOpen());
    EXPECT_EQ(static_cast<const CDrawableText&>(*doc->page().objectAt(2)).m_text, "Lena is 7!");
    EXPECT_NE(testing::readFile(doc->GetPathName()).find("Lena is 7!"), std::string::npos);
    EXPECT_FALSE(doc->getChanged());
}

// Captions... on the selected picture or on every picture of every page, and undone.
struct CaptionCase {
    // Used by PrintTo and, through the lambda below, as the suffix of each instance's test name.
    const char* name;
    // True picks the All choice in the dialog, false the Selected one.
    bool all;
    // Which pictures carry the caption afterwards: page 0's two, then page 1's two.
    bool captioned[4];
};

void PrintTo(const CaptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Captions : public Words, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, GoOnTheChosenPicturesInOneStepThatUndoTakesBack)
{
    const CaptionCase& c = GetParam();
    ASSERT_TRUE(open(true));
    ASSERT_EQ(doc->pageCount(), 2);
    // Selects the second picture on page 0, which is why the SelectedPicture case expects only
    // captioned[1].
    view->setSelectedObject(1);
    const int steps = doc->history().count();
    // The handler is registered before the command is routed, because the command is what shows
    // the dialog.
    testing::answerNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<CCaptionsDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->selectedChoice()->isEnabled());
        dialog->templateField()->setPlainText(QStringLiteral("{name}\npage {page}"));
        dialog->placeField()->setCurrentIndex(int(CaptionPlace::Above));
        dialog->styleBox()->sizeField()->setText(QStringLiteral("11"));
        (c.all ? dialog->allChoice() : dialog->selectedChoice())->setChecked(true);
        dialog->accept();
    });
    const QAction* action = frame()->commandAction(ID_ARRANGE_CAPTIONS);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Captions..."));
    ASSERT_TRUE(frame()->routeCommand(ID_ARRANGE_CAPTIONS));
    for (int k = 0; k < 4; ++k) {
        // k / 2 is the page and k % 2 the picture: k = 3 gives page 1, picture 1.
        const Caption& caption = picture(k / 2, k % 2).m_caption;
        EXPECT_EQ(caption.present(), c.captioned[k]) << k;
        if (c.captioned[k]) {
            EXPECT_EQ(caption.templ, "{name}\npage {page}");
            EXPECT_EQ(caption.place, CaptionPlace::Above);
            EXPECT_EQ(caption.style.size, 11);
        }
    }
    // Whether one picture or four are captioned, the change is a single history step named
    // Captions.
    EXPECT_EQ(doc->history().count(), steps + 1);
    EXPECT_EQ(doc->history().undoText(), QStringLiteral("Captions"));
    ASSERT_TRUE(frame()->routeCommand(ID_EDIT_UNDO));
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(picture(k / 2, k % 2).m_caption.present()) << k;
}

// SelectedPicture captions only page 0's selected picture. AllPictures reaches both pages,
// including the copy made by Duplicate page.
const CaptionCase kCaptionCases[] = {
    {"SelectedPicture", false, {false, true, false, false}},
    {"AllPictures", true, {true, true, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Scope, Captions, ::testing::ValuesIn(kCaptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Words, AnEmptyTemplateTakesTheCaptionsAway)
{
    ASSERT_TRUE(open());
    // The templates are set straight on the objects, with no history step, so the dialog opens on
    // pictures that already have captions.
    for (int k = 0; k < 2; ++k)
        static_cast<CDrawableImage&>(*doc->page().objectAt(k)).m_caption.templ = "{file}";
    testing::answerNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<CCaptionsDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->templateField()->toPlainText(), QStringLiteral("{file}")); // what they have
        // open() leaves nothing selected, so Selected is disabled and removal applies to every
        // picture.
        EXPECT_FALSE(dialog->selectedChoice()->isEnabled()); // nothing selected: all of them
        dialog->removeCaptions();
    });
    ASSERT_TRUE(frame()->routeCommand(ID_ARRANGE_CAPTIONS));
    EXPECT_FALSE(picture(0, 0).m_caption.present());
    EXPECT_FALSE(picture(0, 1).m_caption.present());
}

TEST_F(Words, TheHeaderAndFooterDialogSetsBothInOneStep)
{
    ASSERT_TRUE(open());
    const int steps = doc->history().count();
    testing::answerNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<CHeaderFooterDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        dialog->headerField(0)->setText(QStringLiteral("Trip to the sea"));
        // The page numbers button fills the footer's centre, checked below as "Page {page} of
        // {pages}".
        QTest::mouseClick(dialog->pageNumbersButton(), Qt::LeftButton);
        dialog->styleBox()->sizeField()->setText(QStringLiteral("14"));
        dialog->accept();
    });
    const QAction* action = frame()->commandAction(ID_PAGE_HEADERFOOTER);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(frame()->routeCommand(ID_PAGE_HEADERFOOTER));
    EXPECT_EQ(doc->header().left, "Trip to the sea");
    EXPECT_EQ(doc->footer().centre, "Page {page} of {pages}");
    EXPECT_EQ(doc->header().style.size, 14);
    EXPECT_EQ(doc->footer().style.size, 14);
    EXPECT_EQ(doc->history().count(), steps + 1);
    EXPECT_EQ(doc->history().undoText(), QStringLiteral("Header and footer"));
    // A single undo clears both header and footer, which shows they went in as one step.
    ASSERT_TRUE(frame()->routeCommand(ID_EDIT_UNDO));
    EXPECT_FALSE(doc->header().present());
    EXPECT_FALSE(doc->footer().present());
}

TEST_F(Words, ATextBoxDraggedOntoAThumbnailMovesToThatPage)
{
    ASSERT_TRUE(open(true));
    ASSERT_TRUE(frame()->routeCommand(ID_EDIT_INSERT_TEXT));
    // The viewport is rendered again so that the new box has been painted before centreOf locates
    // it for the drag.
    view->viewport()->grab();
    // The box's page position is kept so it can be compared after the move: it must land at the
    // same place on the new page.
    const PageRect where = doc->page().objectAt(2)->m_position;
    dragOntoPage(view, list, centreOf(view, 2), 1);
    ASSERT_EQ(doc->pageAt(0).getObjectCount(), 2);
    // The moved box is appended after page 1's two pictures, at index 2, and page 0 is left with
    // its two pictures.
    ASSERT_EQ(doc->pageAt(1).getObjectCount(), 3);
    const CDrawableObject& landed = *doc->pageAt(1).objectAt(2);
    EXPECT_EQ(landed.GetType(), "text");
    EXPECT_EQ(landed.m_position, where);
    EXPECT_EQ(doc->history().undoText(), QStringLiteral("Move to page"));
}

} // namespace
} // namespace tavol
