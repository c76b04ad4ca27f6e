/*
 * Tests the view's command handling, covering the table of commands and keys, what each command
 * needs before it acts, and the dialogs some commands open. The fixture builds a new document
 * holding two pictures and shows it in a view. `run` sends a command through `OnCmdMsg`, and
 * `state` asks `OnUpdateCmdUI` for its menu state. `snapshot` writes the composition as text, so a
 * test can compare it before and after a command to prove that nothing changed. A dialog is
 * answered by a callback registered with `answerNextModal` before the command runs, and the
 * callback hands its findings back through a shared pointer.
 */
#include "view/ViewCommands.h"

#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/Geometry.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/RecordingMessageService.h"
#include "support/Modal.h"
#include "support/Pictures.h"
#include "support/ShownView.h"
#include "crop/CropDlg.h"
#include "crop/CropWnd.h"
#include "view/ArrangeDlg.h"
#include "view/PaperSizeDlg.h"
#include "view/TavolView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace tavol {
namespace {

using namespace testing;

// Two pictures, A (400 x 300) below B (300 x 200), in an 800 x 600 page view.
class Commands : public ::testing::Test {
protected:
    // Indices in the page's object list, in the order `SetUp` adds the pictures.
    static constexpr int A = 0, B = 1;

    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        for (int i = 0; i < 2; ++i) {
            const QString name = dir.filePath(QString("p%1.png").arg(i));
            // i = 0 gives a 400 x 300 picture and i = 1 gives a 300 x 200 one.
            ASSERT_TRUE(doc.addImage(writeQuadrantPicture(name.toStdString(), 400 - 100 * i, 300 - 100 * i)));
        }
        view = testing::shownView(doc);
    }

    // The result says whether the view answered the command, not whether anything changed:
    // `CommandNeeds` expects true even when the command does nothing.
    bool run(int id) { return view->OnCmdMsg(id); }
    // The optional out parameter receives what `OnUpdateCmdUI` returned, that is, whether the view
    // handles this command's state at all. `ID_HELP_INFO` is expected to give false.
    CmdUI state(int id, bool* answered = nullptr)
    {
        CmdUI ui;
        const bool a = view->OnUpdateCmdUI(id, ui);
        if (answered)
            *answered = a;
        return ui;
    }
    void select(int index)
    {
        view->setSelectedObject(index);
        // Grabbing paints the viewport, so whatever the view works out while painting is current
        // before the test goes on.
        view->viewport()->grab();
    }
    CDrawableImage& image(int index) { return static_cast<CDrawableImage&>(*doc.page().objectAt(index)); }
    // Runs "Backgound color", answering with colour, or cancelling when it is invalid. Returns
    // the colour the dialog showed first.
    QColor backgroundColour(QColor colour)
    {
        // Held through a shared pointer because the callback captures it by value and may run
        // after this frame has moved on. The caller reads the result once `run` returns.
        auto preselected = std::make_shared<QColor>();
        testing::answerNextModal([preselected, colour](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            // Any other modal that shows up is left alone.
            if (!dialog)
                return;
            *preselected = dialog->currentColor();
            if (colour.isValid()) {
                dialog->setCurrentColor(colour);
                dialog->accept();
            } else {
                // An invalid colour such as `QColor()` stands for Cancel.
                dialog->reject();
            }
        });
        // The command is expected to be answered whether the dialog was accepted or cancelled.
        EXPECT_TRUE(run(ID_OPTIONS_BACKGROUNDCOLOR));
        return *preselected;
    }
    // Everything a command could change, as the composition file holds it.
    std::string snapshot() const { return CompositionWriter::text(doc, dir.path().toStdString()); }

    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc{messages};
    std::unique_ptr<CTavolView> view;
};

// Commands whose Needs are not met change nothing and mark nothing, silently.
struct NeedsCase {
    const char* name;
    int id;
    // Only the Uncrop case selects, so what it lacks is a crop rather than a selection.
    bool select; // a picture is selected (an uncropped one)
};

void PrintTo(const NeedsCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandNeeds : public Commands, public ::testing::WithParamInterface<NeedsCase> {};

TEST_P(CommandNeeds, WithoutWhatItNeedsACommandDoesNothing)
{
    // B is the picture selected because no test here crops it before this point.
    if (GetParam().select)
        select(B);
    const std::string before = snapshot();
    EXPECT_TRUE(run(GetParam().id)); // the view answers for it ...
    EXPECT_EQ(snapshot(), before);   // ... and does nothing
    // Not even the changed flag may be set by a command that had nothing to act on.
    EXPECT_FALSE(doc.getChanged());
    EXPECT_TRUE(messages.shown().empty());
    // The selection is left exactly as it was, picture or none.
    EXPECT_EQ(view->selectedObject(), GetParam().select ? B : -1);
}

// One case per command and missing need. Each name becomes the test's name, so it must be a valid
// identifier.
const NeedsCase kNeedsCases[] = {
    {"OriginalRatioWithoutSelection", ID_CONTEXT_ORIGINALRATIO, false},
    {"DuplicateWithoutSelection", ID_CONTEXT_DUPLICATE, false},
    {"UncropWithoutSelection", ID_CONTEXT_UNCROP, false},
    {"CropWithoutSelection", ID_CONTEXT_CROPIMAGE, false},
    {"UncropOfAnUncroppedPicture", ID_CONTEXT_UNCROP, true},
    {"UnrotateWithoutSelection", ID_CONTEXT_UNROTATEIMAGE, false},
    {"Rotate90WithoutSelection", ID_CONTEXT_ROTATE90, false},
    {"DeleteWithoutSelection", ID_CONTEXT_DELETEOBJECT, false},
};

// Names each instance after its case rather than after its index in the table.
INSTANTIATE_TEST_SUITE_P(Table, CommandNeeds, ::testing::ValuesIn(kNeedsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, DuplicateLeavesTheSourceSelectedAndPutsTheCopyOnTop)
{
    select(A);
    // With nothing on the page but A and B, the copy is appended at index 2.
    ASSERT_TRUE(run(ID_CONTEXT_DUPLICATE));
    ASSERT_EQ(doc.page().getObjectCount(), 3);
    EXPECT_EQ(view->selectedObject(), A);
    // The front of the z-order is the topmost object.
    EXPECT_EQ(doc.page().getZOrder().front(), 2);
    EXPECT_EQ(image(2).m_file_name, image(A).m_file_name);
    EXPECT_TRUE(doc.getChanged());
    EXPECT_TRUE(view->cacheDirty());
}

TEST_F(Commands, DeleteThenDuplicateDoesNothing)
{
    select(A);
    // Deleting also clears the selection to -1, which leaves Duplicate with nothing to copy.
    ASSERT_TRUE(run(ID_CONTEXT_DELETEOBJECT));
    EXPECT_EQ(view->selectedObject(), -1);
    ASSERT_EQ(doc.page().getObjectCount(), 1);
    EXPECT_TRUE(doc.getChanged());
    const std::string after = snapshot();
    // The result is ignored. Only the snapshot matters.
    run(ID_CONTEXT_DUPLICATE);
    EXPECT_EQ(snapshot(), after);
}

TEST_F(Commands, UncropClearsTheCropAndGivesThePictureItsRatio)
{
    select(A);
    // The crop and the ratio are set on the object directly, not through commands. The ratio
    // expected after Uncrop, 4/3, is A's full 400 x 300.
    image(A).SetCrop(0, 0, 100, 100);
    image(A).OriginalRatio();
    ASSERT_TRUE(run(ID_CONTEXT_UNCROP));
    EXPECT_FALSE(image(A).m_cropped);
    const PageRect& p = image(A).m_position;
    EXPECT_NEAR((p.right - p.left) / (p.bottom - p.top), 4.0 / 3.0, 1e-9);
    EXPECT_TRUE(doc.getChanged());
}

TEST_F(Commands, TurningCommandsMarkTheCompositionChanged)
{
    select(B);
    ASSERT_TRUE(run(ID_CONTEXT_ROTATE90));
    EXPECT_EQ(image(B).quarterTurns(), 1);
    EXPECT_TRUE(doc.getChanged());

    // Cleared so that the second half checks Unrotate on its own.
    doc.setChanged(false);
    // A free rotation is set directly, giving Unrotate something to clear.
    image(B).m_rotated = true;
    image(B).m_angle = 0.7;
    // Rotate mode is entered first so the test can see that Unrotate leaves it.
    ASSERT_TRUE(run(ID_CONTEXT_ROTATEMODE));
    ASSERT_TRUE(view->rotateMode());
    ASSERT_TRUE(run(ID_CONTEXT_UNROTATEIMAGE));
    EXPECT_FALSE(image(B).m_rotated);
    EXPECT_EQ(image(B).m_angle, 0);
    EXPECT_FALSE(view->rotateMode()); // unrotating also leaves rotate mode
    EXPECT_TRUE(doc.getChanged());
}

TEST_F(Commands, ModesAndFitPageMarkNothingChanged)
{
    // F7 has to reach rotate mode through the key entries of the command table.
    QTest::keyClick(view.get(), Qt::Key_F7); // the key goes through the table too
    EXPECT_TRUE(view->rotateMode());
    ASSERT_TRUE(run(ID_CONTEXT_NORMALMODE));
    EXPECT_FALSE(view->rotateMode());
    // A known client size of 700 x 500, against which the fitted page is checked.
    view->resize(700, 500);
    // Zoomed in first, so that fitting has something to undo.
    QWheelEvent wheel(QPointF(350, 250), QPointF(350, 250), QPoint(), QPoint(0, 360), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    ASSERT_GT(view->zoom(), 1.3);
    view->viewport()->grab();
    // Grabbed first so that `pageRect` reflects the zoom.
    const IntRect zoomed = view->pageRect();
    // The zoomed page is wider than the client area, so fitting has to shrink it.
    ASSERT_GT(zoomed.right - zoomed.left, 700);
    ASSERT_FALSE(doc.getChanged());
    ASSERT_TRUE(run(ID_CONTEXT_FITPAGEINSCREEN));
    // Fitting the page also resets the zoom factor to exactly 1.
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
    EXPECT_EQ(view->clientRect(), (IntRect{0, 0, 700, 500}));
    // The whole page fits the client area again.
    const IntRect fitted = view->pageRect();
    EXPECT_LT(fitted.right - fitted.left, zoomed.right - zoomed.left);
    EXPECT_GE(fitted.left, 0);
    EXPECT_GE(fitted.top, 0);
    EXPECT_LE(fitted.right, 700);
    EXPECT_LE(fitted.bottom, 500);
    // The view's cache is dirtied by the new scale, yet the document is not marked changed.
    EXPECT_TRUE(view->cacheDirty());
    EXPECT_FALSE(doc.getChanged());
}

TEST_F(Commands, OutputItemsAnswerEnabledAndInfoIsLeftToTheFrame)
{
    // Output and printing need nothing but the composition: enabled, and the view answers them.
    for (int id : {ID_OUTPUT_GENERATEIMAGE, ID_CONTEXT_GENERATEIMAGE, ID_OUTPUT_PRINT, ID_CONTEXT_PRINT, ID_FILE_PRINT,
                   ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW}) {
        // Both must hold: the item is enabled, and the view was the one that answered.
        bool answered = false;
        EXPECT_TRUE(state(id, &answered).enabled) << id;
        EXPECT_TRUE(answered) << id;
    }
    // Starts true, so a false can only come from the call.
    bool answered = true;
    state(ID_HELP_INFO, &answered);
    EXPECT_FALSE(answered);
    // The view declines the command itself, leaving it to the frame.
    EXPECT_FALSE(run(ID_HELP_INFO));
    // The Edit menu is the view's: Undo and Redo enabled only with a step to take back or redo.
    for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
        state(id, &answered);
        EXPECT_TRUE(answered) << id;
    }
    // A new document has no step in its history yet.
    EXPECT_FALSE(state(ID_EDIT_UNDO).enabled);
    EXPECT_FALSE(state(ID_EDIT_REDO).enabled);
    EXPECT_TRUE(state(ID_CONTEXT_DUPLICATE).enabled); // enabled even without a selection
}

TEST_F(Commands, EveryMenuCommandStandsOnceInTheTable)
{
    // An entry with zero for an id or a key has none. These are skipped so that only real ids and
    // keys are checked for repeats.
    std::vector<int> ids, keys;
    for (const ViewCommand& command : ViewCommands::table()) {
        if (command.id)
            ids.push_back(command.id);
        if (command.key)
            keys.push_back(command.key);
    }
    std::sort(ids.begin(), ids.end());
    std::sort(keys.begin(), keys.end());
    // After sorting, equal values sit side by side, so finding no adjacent pair means every value
    // is distinct.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(ViewCommands::forKey(Qt::Key_Delete)->id, ID_CONTEXT_DELETEOBJECT);
    EXPECT_EQ(ViewCommands::forKey(Qt::Key_F5)->id, ID_CONTEXT_ORIGINALRATIO);
    // The label ends in the degree sign.
    EXPECT_STREQ(ViewCommands::find(ID_CONTEXT_ROTATE90)->text, "Rotate 90\u00B0");
}

// What the paper size dialog showed and whether it stayed open after OK.
struct PaperAnswer {
    bool shown = false;
    // Set when OK left the dialog visible, which means the entries were refused.
    bool stayedOpen = false;
    QString widthShown, heightShown;
};

class PaperSize : public Commands {
protected:
    // Runs "Paper size", answering with the two texts, "Place pictures anew" as placeAnew, and
    // OK; when the dialog stays open, it is cancelled.
    PaperAnswer paperSize(const QString& width, const QString& height, bool placeAnew = false)
    {
        // Shared with the callback for the same reason as in `backgroundColour`.
        auto answer = std::make_shared<PaperAnswer>();
        testing::answerNextModal([answer, width, height, placeAnew](QWidget* modal) {
            auto* dialog = qobject_cast<CPaperSizeDlg*>(modal);
            if (!dialog)
                return;
            answer->shown = true;
            answer->widthShown = dialog->widthField()->text();
            answer->heightShown = dialog->heightField()->text();
            dialog->widthField()->setText(width);
            dialog->heightField()->setText(height);
            // The box starts unchecked on every run.
            EXPECT_FALSE(dialog->placeAnewBox()->isChecked()); // the arrangement is kept unless asked
            if (placeAnew)
                QTest::mouseClick(dialog->placeAnewBox(), Qt::LeftButton, {}, QPoint(5, dialog->placeAnewBox()->height() / 2));
            // The helper treats the button named "1" as OK and the one named "2" as Cancel.
            QTest::mouseClick(dialog->findChild<QPushButton*>("1"), Qt::LeftButton);
            if (dialog->isVisible()) {
                answer->stayedOpen = true;
                QTest::mouseClick(dialog->findChild<QPushButton*>("2"), Qt::LeftButton);
            }
        });
        EXPECT_TRUE(run(ID_OPTIONS_PAPERSIZE));
        return *answer;
    }
};

TEST_F(PaperSize, UnchangedValuesStillPlaceEveryPictureAnewWhenAskedAndResetTheZoom)
{
    QWheelEvent wheel(QPointF(400, 300), QPointF(400, 300), QPoint(), QPoint(0, 360), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    ASSERT_GT(view->zoom(), 1.3);
    // A is moved somewhere odd so that placing it anew is visible.
    image(A).m_position = {1, 2, 3, 4};
    view->viewport()->grab();
    // These are the values the dialog already shows, so only "Place pictures anew" asks for
    // anything.
    const PaperAnswer answer = paperSize("29.7", "21", true);
    EXPECT_TRUE(answer.shown);
    EXPECT_EQ(answer.widthShown, "29.7");
    EXPECT_EQ(answer.heightShown, "21");
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
    // In the 800 x 600 view the page is 770 x 544 (785 - 15 by 572 - 28). That is a ratio of about
    // 1.415, close to 29.7 / 21 ≈ 1.414.
    EXPECT_EQ(view->pageRect(), (IntRect{15, 28, 785, 572}));
    // A copy of A run through `InitPosition` gives the place expected for a picture placed anew.
    CDrawableImage placed(image(A));
    placed.InitPosition();
    EXPECT_EQ(image(A).m_position, placed.m_position);
    EXPECT_NE(image(A).m_position, (PageRect{1, 2, 3, 4}));
    EXPECT_TRUE(doc.getChanged());
    EXPECT_TRUE(view->cacheDirty());
}

TEST_F(PaperSize, NewValuesGoToTheDocumentAndEveryPicture)
{
    // The spaces around the height must be tolerated.
    paperSize("21", " 29.7 ");
    EXPECT_EQ(doc.getPaperWidth(), 21);
    EXPECT_EQ(doc.getPaperHeight(), 29.7);
    for (int i = 0; i < doc.page().getObjectCount(); ++i) {
        EXPECT_EQ(doc.page().objectAt(i)->m_paper_width, 21);
        EXPECT_EQ(doc.page().objectAt(i)->m_paper_height, 29.7);
        // Every picture ends up inside the new, taller paper.
        EXPECT_LE(doc.page().objectAt(i)->m_position.bottom, 29.7);
    }
}

TEST_F(PaperSize, ANewPaperKeepsTheArrangementAndOneUndoBringsBackTheOldPaperAndEveryRectangle)
{
    // The rectangles and B's rotation are set directly, so no step is in the history before the
    // paper changes.
    image(A).m_position = {1, 9, 2, 12};
    image(B).m_position = {11, 20, 15, 28};
    image(B).m_rotated = true;
    image(B).m_angle = 20;
    const std::string before = snapshot();
    const PageRect a = image(A).m_position, b = image(B).m_position;
    const IntRect landscape = view->pageRect();

    paperSize("21", "29.7"); // landscape A4 turned upright
    const IntRect portrait = view->pageRect();
    EXPECT_GT(portrait.height(), portrait.width());
    // The fit from the old 29.7 x 21 paper to the new 21 x 29.7. Each rectangle is expected to be
    // exactly what `fittedRect` makes of it.
    const PaperFit fit = fitPaper(29.7, 21, 21, 29.7);
    for (const auto& [index, was] : {std::pair{A, a}, std::pair{B, b}}) {
        const PageRect& now = image(index).m_position;
        const PageRect expected = fittedRect(was, fit);
        EXPECT_DOUBLE_EQ(now.left, expected.left);
        EXPECT_DOUBLE_EQ(now.top, expected.top);
        EXPECT_DOUBLE_EQ(now.right, expected.right);
        EXPECT_DOUBLE_EQ(now.bottom, expected.bottom);
        // The fit may move and scale a rectangle, but never changes its ratio.
        EXPECT_NEAR((now.right - now.left) / (now.bottom - now.top), (was.right - was.left) / (was.bottom - was.top),
                    1e-9);
    }
    // The free rotation survives the change of paper.
    EXPECT_EQ(image(B).m_angle, 20);
    const std::string after = snapshot();
    EXPECT_TRUE(doc.getChanged());
    // The new paper and all the moved rectangles make a single step.
    EXPECT_EQ(doc.history().count(), 1);
    // The menu text names the step and carries the shortcut after a tab.
    EXPECT_EQ(state(ID_EDIT_UNDO).text, QStringLiteral("&Undo Paper size\tCtrl+Z"));

    EXPECT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_EQ(snapshot(), before); // the old paper and every rectangle, to the byte
    EXPECT_EQ(doc.getPaperWidth(), 29.7);
    EXPECT_EQ(image(A).m_paper_width, 29.7);
    // Undoing back to the state the document was in clears the changed flag again.
    EXPECT_FALSE(doc.getChanged());
    EXPECT_EQ(view->pageRect(), landscape); // the page shows the paper it has again
    EXPECT_TRUE(run(ID_EDIT_REDO));
    EXPECT_EQ(snapshot(), after);
    EXPECT_EQ(view->pageRect(), portrait);
}

TEST_F(PaperSize, TheSamePaperKeepingTheArrangementChangesNothing)
{
    image(A).m_position = {1, 2, 3, 4};
    const std::string before = snapshot();
    // Leaving the same values without placing anew must make no step and set no flag.
    const PaperAnswer answer = paperSize("29.7", "21");
    EXPECT_TRUE(answer.shown);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(doc.getChanged());
    EXPECT_EQ(doc.history().count(), 0);
}

struct RefusedPaper {
    // The case's name, which also becomes the test's name.
    const char* name;
    const char* width;
    const char* height;
    // The one message expected from the message service.
    const char* message;
};

void PrintTo(const RefusedPaper& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedPaperSize : public PaperSize, public ::testing::WithParamInterface<RefusedPaper> {};

TEST_P(RefusedPaperSize, IsReportedAndTheDialogStaysOpenWithNothingChanged)
{
    const std::string before = snapshot();
    const PaperAnswer answer = paperSize(GetParam().width, GetParam().height);
    // The dialog has to stay open after OK and be cancelled by the helper.
    EXPECT_TRUE(answer.stayedOpen);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], GetParam().message);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(doc.getChanged());
}

const char* const kLimits = "The paper width and height must be at least 1 cm and at most 1000 cm.";
// The limits are 1 cm and 1000 cm inclusive (see `TheLimitsThemselvesAreTaken`). 1e-300 is
// positive but below 1. "29,7" uses a comma that is not taken as a decimal point, and "inf" is
// refused as not a number rather than as out of range.
const RefusedPaper kRefused[] = {
    {"ZeroWidth", "0", "21", kLimits},
    {"HairWide", "1e-300", "21", kLimits},
    {"HairHigh", "29.7", "1e-300", kLimits},
    {"BelowACentimetre", "0.999", "21", kLimits},
    {"HalfACentimetreHigh", "1000", "0.5", kLimits},
    {"NegativeHeight", "29.7", "-3", kLimits},
    {"BeyondTheLimit", "1000.5", "21", kLimits},
    {"Huge", "1e300", "1e300", kLimits},
    {"NotANumber", "29,7", "21", "Please enter a number."},
    {"Empty", "29.7", "", "Please enter a number."},
    {"Infinite", "inf", "21", "Please enter a number."},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedPaperSize, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaperSize, TheLimitsThemselvesAreTaken)
{
    // Exactly the upper limit wide and the lower limit high.
    const PaperAnswer answer = paperSize("1000", "1");
    EXPECT_FALSE(answer.stayedOpen);
    EXPECT_EQ(doc.getPaperWidth(), 1000);
    EXPECT_EQ(doc.getPaperHeight(), 1);
    EXPECT_TRUE(messages.shown().empty());
    // Every picture keeps a size on the smallest paper.
    for (int i = 0; i < doc.page().getObjectCount(); ++i) {
        const PageRect& p = doc.page().objectAt(i)->m_position;
        // Even on paper only 1 cm high, no picture collapses below a tenth of a centimetre.
        EXPECT_GT(p.bottom - p.top, 0.1);
        EXPECT_GT(p.right - p.left, 0.1);
    }
}

// How the crop dialog is answered.
enum class CropAnswer { DragThenOk, DragThenCancel, OkWithoutDrag };

class CropImage : public Commands {
protected:
    // Runs "Crop image" on the selection: drags over the top-left quarter of the picture as
    // shown, then OK or Cancel. Returns whether the dialog showed with a picture.
    bool crop(CropAnswer answer)
    {
        // Shared with the callback, as in the other helpers.
        auto shown = std::make_shared<bool>(false);
        testing::answerNextModal([shown, answer](QWidget* modal) {
            auto* dialog = qobject_cast<CCropDlg*>(modal);
            if (!dialog)
                return;
            CCropWnd* wnd = dialog->cropWindow();
            *shown = wnd->hasPicture();
            // Grabbing lays out and paints the crop window so that `pictureRect` holds the
            // picture's on-screen rectangle.
            wnd->grab();
            const IntRect r = wnd->pictureRect();
            if (answer != CropAnswer::OkWithoutDrag) {
                // From the picture's top-left corner to its centre, which is the top-left quarter.
                const QPoint from(r.left, r.top), to((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                QTest::mousePress(wnd, Qt::LeftButton, {}, from);
                QTest::mouseMove(wnd, to);
                QTest::mouseRelease(wnd, Qt::LeftButton, {}, to);
            }
            QTest::mouseClick(answer == CropAnswer::DragThenCancel ? dialog->cancelButton() : dialog->okButton(),
                              Qt::LeftButton);
        });
        EXPECT_TRUE(run(ID_CONTEXT_CROPIMAGE));
        return *shown;
    }
};

TEST_F(CropImage, OkAppliesTheSelectionAndThePictureItsRatioAndItSurvivesSaving)
{
    // For a 400 x 300 picture the quarter is 200 x 150. The tolerance of 2 allows for rounding
    // between screen and picture pixels.
    select(A); // 400 x 300, a quadrant each colour
    ASSERT_TRUE(crop(CropAnswer::DragThenOk));
    ASSERT_TRUE(image(A).m_cropped);
    const IntRect c = image(A).m_crop_rect;
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.top, 0);
    EXPECT_NEAR(c.right, 200, 2);
    EXPECT_NEAR(c.bottom, 150, 2);
    const PageRect& p = image(A).m_position;
    // The box takes the crop's ratio, here about 200 / 150.
    EXPECT_NEAR((p.right - p.left) / (p.bottom - p.top), double(c.width()) / c.height(), 1e-9);
    EXPECT_TRUE(doc.getChanged());
    EXPECT_TRUE(view->cacheDirty());
    // The cropped picture shows the red top-left quadrant only.
    const QImage shown = view->viewport()->grab().toImage();
    const IntRect r = image(A).m_screen_rect;
    // A point 20 pixels below and right of the box's centre must still be red, because the box now
    // shows the cropped quadrant alone.
    EXPECT_TRUE(near(pixelAt(shown, (r.left + r.right) / 2 + 20, (r.top + r.bottom) / 2 + 20), kRed));

    const QString file = dir.filePath("cropped.tavol");
    ASSERT_TRUE(doc.OnSaveDocument(file.toStdString()));
    CTavolDoc back(messages);
    ASSERT_TRUE(back.OnOpenDocument(file.toStdString()));
    const auto& reopened = static_cast<const CDrawableImage&>(*back.page().objectAt(A));
    EXPECT_TRUE(reopened.m_cropped);
    EXPECT_EQ(reopened.m_crop_rect, c);
    // The tolerance matches the six significant digits of the written file.
    EXPECT_NEAR(reopened.m_position.right, p.right, 1e-4); // six significant digits in the file
    EXPECT_NEAR(reopened.m_position.bottom, p.bottom, 1e-4);
}

TEST_F(CropImage, CancelOrOkWithoutASelectionChangesNothing)
{
    // B has not been cropped, so the snapshot shows whether either answer added a crop.
    select(B);
    const std::string before = snapshot();
    ASSERT_TRUE(crop(CropAnswer::DragThenCancel));
    EXPECT_FALSE(image(B).m_cropped);
    // OK without a drag has no region to apply and must leave the picture uncropped.
    ASSERT_TRUE(crop(CropAnswer::OkWithoutDrag));
    EXPECT_FALSE(image(B).m_cropped);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(doc.getChanged());
}

TEST_F(Commands, BackgroundColourStartsAtThePapersAndCancelKeepsEverything)
{
    // Set directly, so this is not a step and the document is not marked changed.
    doc.setBackgroundColor(RGB(10, 20, 30));
    // Cancelled, so the dialog opens on the paper's colour and nothing changes.
    EXPECT_EQ(backgroundColour(QColor()), QColor(10, 20, 30));
    EXPECT_EQ(doc.getBackgroundColor(), RGB(10, 20, 30));
    EXPECT_FALSE(doc.getChanged());
    // A cancelled dialog does not even invalidate the view's cache.
    EXPECT_FALSE(view->cacheDirty());
    EXPECT_EQ(doc.history().count(), 0);

    // The dialog still opens on the old colour, and OK then applies the new one.
    EXPECT_EQ(backgroundColour(QColor(200, 100, 50)), QColor(10, 20, 30));
    EXPECT_EQ(doc.getBackgroundColor(), RGB(200, 100, 50));
    EXPECT_TRUE(doc.getChanged());
    EXPECT_TRUE(view->cacheDirty());
    // A point near the page's left edge, where bare paper is expected to show the new colour.
    EXPECT_EQ(pixelAt(view->viewport()->grab().toImage(), 20, 300), RGB(200, 100, 50));
    // One step, undone from the Edit menu's command.
    ASSERT_EQ(doc.history().count(), 1);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Paper colour"));
    EXPECT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_EQ(doc.getBackgroundColor(), RGB(10, 20, 30));
    // Undoing to the unchanged state clears the flag.
    EXPECT_FALSE(doc.getChanged());
    EXPECT_EQ(pixelAt(view->viewport()->grab().toImage(), 20, 300), RGB(10, 20, 30));
}

// A missing picture's placeholder has no pixels: what needs them is disabled and does nothing;
// what needs only its record still works.
TEST_F(Commands, APlaceholderOffersNothingThatNeedsPixels)
{
    // A crop is set before the picture goes missing, giving Uncrop something to act on.
    image(A).SetCrop(10, 10, 110, 60);
    image(A).setMissing(0, "There is no such file.");
    select(A);
    // The picture's whole state, compared after each command.
    const CDrawableImage::State before = image(A).state();
    for (int id : {ID_CONTEXT_CROPIMAGE, ID_CONTEXT_ROTATE90, ID_CONTEXT_ORIGINALRATIO}) {
        EXPECT_FALSE(state(id).enabled) << id;
        // Run despite being disabled, to show that the command itself does nothing.
        run(id);
        EXPECT_TRUE(image(A).state() == before) << id;
    }
    EXPECT_TRUE(state(ID_CONTEXT_UNCROP).enabled);
    EXPECT_TRUE(state(ID_CONTEXT_DELETEOBJECT).enabled);
    // B still has its pixels, so Rotate 90 stays available for it.
    select(B);
    EXPECT_TRUE(state(ID_CONTEXT_ROTATE90).enabled);
}

// With one picture selected, an arrangement arranges them all: one alone would fill the page.
TEST_F(Commands, ArrangeWithOnePictureSelectedArrangesThemAll)
{
    const PageRect b = image(B).m_position;
    select(A);
    // A is selected, yet Collage is expected to move B as well.
    run(ID_ARRANGE_COLLAGE);
    EXPECT_NE(image(B).m_position, b);
    const PageRect &p = image(A).m_position, &q = image(B).m_position;
    // Two rectangles are apart when one lies wholly to a side of the other. The 1e-9 lets edges
    // that touch count as apart.
    const bool apart = p.right <= q.left + 1e-9 || q.right <= p.left + 1e-9 || p.bottom <= q.top + 1e-9 ||
                       q.bottom <= p.top + 1e-9;
    EXPECT_TRUE(apart);
    EXPECT_EQ(doc.history().count(), 1);
}

// Cut, Copy and Paste take the whole selection: the pictures come back where they lay to one
// another, selected, in one step (beside the originals when these are still there).
TEST_F(Commands, CutCopyAndPasteTakeTheWholeSelection)
{
    image(A).m_position = {2, 8, 2, 10};
    image(B).m_position = {6, 12, 8, 16};
    const auto fileOf = [&](int index) { return image(index).location(); };
    // Both pictures are selected, copied, then pasted while the originals remain.
    view->setSelection({A, B});
    ASSERT_TRUE(run(ID_EDIT_COPY));
    ASSERT_TRUE(run(ID_EDIT_PASTE));
    ASSERT_EQ(doc.page().getObjectCount(), 4);
    EXPECT_EQ(doc.history().count(), 1);
    std::vector<int> selected = view->selection();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int>{2, 3}));
    // The pasted pictures follow the copied order, so A's copy is at 2 and B's at 3.
    for (int k : {A, B}) {
        EXPECT_EQ(fileOf(2 + k), fileOf(k));
        const PageRect &from = image(k).m_position, &to = image(2 + k).m_position;
        // A shift of 0.5 is the half centimetre a paste is moved aside when the originals are
        // still there.
        EXPECT_NEAR(to.left - from.left, 0.5, 1e-9);
        EXPECT_NEAR(to.top - from.top, 0.5, 1e-9);
        EXPECT_NEAR(to.right - to.left, from.right - from.left, 1e-9);
    }
    // Their stacking among themselves is kept, above the rest.
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{3, 2, B, A}));
    // Undone straight through the history, which removes the two pasted pictures.
    doc.history().undo();
    ASSERT_EQ(doc.page().getObjectCount(), 2);

    view->setSelection({A, B});
    // Cut removes both originals, so the paste that follows has nothing to avoid.
    ASSERT_TRUE(run(ID_EDIT_CUT));
    EXPECT_EQ(doc.page().getObjectCount(), 0);
    // With the originals gone, the paste lands exactly where they were.
    ASSERT_TRUE(run(ID_EDIT_PASTE));
    ASSERT_EQ(doc.page().getObjectCount(), 2);
    // Cut and paste make two separate steps.
    EXPECT_EQ(doc.history().count(), 2);
    EXPECT_EQ(doc.page().objectAt(0)->m_position, (PageRect{2, 8, 2, 10}));
    EXPECT_EQ(doc.page().objectAt(1)->m_position, (PageRect{6, 12, 8, 16}));
    selected = view->selection();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int>{A, B}));

    // One picture copied pastes as one, selected.
    select(A);
    ASSERT_TRUE(run(ID_EDIT_COPY));
    ASSERT_TRUE(run(ID_EDIT_PASTE));
    ASSERT_EQ(doc.page().getObjectCount(), 3);
    EXPECT_EQ(view->selection(), std::vector<int>{2});
    EXPECT_EQ(fileOf(2), fileOf(A));
    // Cleared so that no later test finds these pictures on the clipboard.
    QGuiApplication::clipboard()->clear();
}

// Align needs two pictures selected and Distribute three; an arrangement of all the pictures
// (none selected) is one step of the history.
TEST_F(Commands, AlignAndArrangeActOnTheSelectionAsOneStep)
{
    select(A);
    // One picture is not enough to align.
    EXPECT_FALSE(state(ID_ARRANGE_ALIGN_LEFT).enabled);
    view->setSelection({A, B});
    EXPECT_TRUE(state(ID_ARRANGE_ALIGN_LEFT).enabled);
    // Two pictures are enough to align but not to distribute.
    EXPECT_FALSE(state(ID_ARRANGE_DISTRIBUTE_H).enabled);
    image(B).m_position = {3, 6, 12, 15};
    const double right = image(B).m_position.right - image(B).m_position.left;
    run(ID_ARRANGE_ALIGN_LEFT);
    // B's left edge moves to A's.
    EXPECT_EQ(image(B).m_position.left, image(A).m_position.left);
    EXPECT_DOUBLE_EQ(image(B).m_position.right - image(B).m_position.left, right); // moved, not resized
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Align pictures"));

    view->setSelection({});
    const int steps = doc.history().count();
    run(ID_ARRANGE_COLLAGE);
    EXPECT_EQ(doc.history().count(), steps + 1);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Collage"));
    for (int i : {A, B}) {
        const PageRect& p = image(i).m_position;
        // After a collage, every picture keeps at least 1 cm from the side edges of the paper.
        EXPECT_GE(p.left, 1.0 - 1e-9);
        EXPECT_LE(p.right, doc.getPaperWidth() - 1.0 + 1e-9);
    }
    // Snapping is expected to be shown checked.
    EXPECT_TRUE(state(ID_OPTIONS_SNAPPING).checked);
}

// A grid of one cell a page puts the second picture on a page added after the current one; the
// whole is one step, which undoes to the one page as it was.
TEST_F(Commands, AGridThatOverflowsAddsPagesInOneStep)
{
    const std::string before = snapshot();
    select(A);
    testing::answerNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<CArrangeDlg*>(modal);
        if (!dialog)
            return;
        // One row and one column give one cell a page, so B has to go to a page of its own.
        dialog->rows()->setValue(1);
        dialog->columns()->setValue(1);
        dialog->accept();
    });
    // A alone is selected, but the grid is expected to place both pictures.
    ASSERT_TRUE(run(ID_ARRANGE_GRID));
    ASSERT_EQ(doc.pageCount(), 2);
    // The added page comes after the current one, and the current page does not change.
    EXPECT_EQ(doc.currentPage(), 0);
    ASSERT_EQ(doc.pageAt(0).getObjectCount(), 1);
    ASSERT_EQ(doc.pageAt(1).getObjectCount(), 1);
    // A width of 300 identifies the picture on the second page as B.
    EXPECT_EQ(static_cast<const CDrawableImage&>(*doc.pageAt(1).objectAt(0)).trueWidth(), 300) << "B moved on";
    // The grid leaves nothing selected.
    EXPECT_TRUE(view->selection().empty());
    EXPECT_EQ(doc.history().count(), 1);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Grid"));
    const std::string after = snapshot();
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    // Undoing removes the added page too.
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(run(ID_EDIT_REDO));
    EXPECT_EQ(snapshot(), after);
}

} // namespace
} // namespace tavol
