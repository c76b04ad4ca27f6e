#include "view/ViewCommands.h"

#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"
#include "view/TavolView.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tavol {
namespace {

using namespace testing;

// Two pictures, A (400 x 300) below B (300 x 200), in an 800 x 600 page view.
class Commands : public ::testing::Test {
protected:
    static constexpr int A = 0, B = 1;

    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        for (int i = 0; i < 2; ++i) {
            const QString name = dir.filePath(QString("p%1.png").arg(i));
            ASSERT_TRUE(doc.addImage(writeQuadrantPicture(name.toStdString(), 400 - 100 * i, 300 - 100 * i)));
        }
        view = std::make_unique<CTavolView>(&doc);
        view->resize(800, 600);
        view->show();
        view->OnInitialUpdate();
        view->viewport()->grab();
    }

    bool run(int id) { return view->OnCmdMsg(id); }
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
        view->viewport()->grab();
    }
    CDrawableImage& image(int index) { return static_cast<CDrawableImage&>(*doc.objectAt(index)); }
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
    bool select; // a picture is selected (an uncropped one)
};

void PrintTo(const NeedsCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandNeeds : public Commands, public ::testing::WithParamInterface<NeedsCase> {};

TEST_P(CommandNeeds, WithoutWhatItNeedsACommandDoesNothing)
{
    if (GetParam().select)
        select(B);
    const std::string before = snapshot();
    EXPECT_TRUE(run(GetParam().id)); // the view answers for it ...
    EXPECT_EQ(snapshot(), before);   // ... and does nothing
    EXPECT_FALSE(doc.getChanged());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(view->selectedObject(), GetParam().select ? B : -1);
}

const NeedsCase kNeedsCases[] = {
    {"OriginalRatioWithoutSelection", ID_CONTEXT_ORIGINALRATIO, false},
    {"DuplicateWithoutSelection", ID_CONTEXT_DUPLICATE, false},
    {"UncropWithoutSelection", ID_CONTEXT_UNCROP, false},
    {"UncropOfAnUncroppedPicture", ID_CONTEXT_UNCROP, true},
    {"UnrotateWithoutSelection", ID_CONTEXT_UNROTATEIMAGE, false},
    {"Rotate90WithoutSelection", ID_CONTEXT_ROTATE90, false},
    {"DeleteWithoutSelection", ID_CONTEXT_DELETEOBJECT, false},
};

INSTANTIATE_TEST_SUITE_P(Table, CommandNeeds, ::testing::ValuesIn(kNeedsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, DuplicateLeavesTheSourceSelectedAndPutsTheCopyOnTop)
{
    select(A);
    ASSERT_TRUE(run(ID_CONTEXT_DUPLICATE));
    ASSERT_EQ(doc.getObjectCount(), 3);
    EXPECT_EQ(view->selectedObject(), A);
    EXPECT_EQ(doc.getZOrder().front(), 2);
    EXPECT_EQ(image(2).m_file_name, image(A).m_file_name);
    EXPECT_TRUE(doc.getChanged());
    EXPECT_TRUE(view->cacheDirty());
}

TEST_F(Commands, DeleteThenDuplicateDoesNothing)
{
    select(A);
    ASSERT_TRUE(run(ID_CONTEXT_DELETEOBJECT));
    EXPECT_EQ(view->selectedObject(), -1);
    ASSERT_EQ(doc.getObjectCount(), 1);
    EXPECT_TRUE(doc.getChanged());
    const std::string after = snapshot();
    run(ID_CONTEXT_DUPLICATE);
    EXPECT_EQ(snapshot(), after);
}

TEST_F(Commands, UncropClearsTheCropAndGivesThePictureItsRatio)
{
    select(A);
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

    doc.setChanged(false);
    image(B).m_rotated = true;
    image(B).m_angle = 0.7;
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
    QTest::keyClick(view.get(), Qt::Key_F7); // the key goes through the table too
    EXPECT_TRUE(view->rotateMode());
    ASSERT_TRUE(run(ID_CONTEXT_NORMALMODE));
    EXPECT_FALSE(view->rotateMode());
    view->resize(700, 500);
    ASSERT_TRUE(run(ID_CONTEXT_FITPAGEINSCREEN));
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
    EXPECT_EQ(view->clientRect(), (IntRect{0, 0, 700, 500}));
    EXPECT_TRUE(view->cacheDirty());
    EXPECT_FALSE(doc.getChanged());
}

TEST_F(Commands, ItemsWithoutAnActionShowDisabledAndInfoIsLeftToTheFrame)
{
    for (int id : {ID_OUTPUT_GENERATEIMAGE, ID_CONTEXT_GENERATEIMAGE, ID_OUTPUT_PRINT, ID_CONTEXT_PRINT, ID_FILE_PRINT,
                   ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW}) {
        const ViewCommand* command = ViewCommands::find(id);
        ASSERT_NE(command, nullptr) << id;
        if (command->action)
            continue; // available in this build
        bool answered = false;
        EXPECT_FALSE(state(id, &answered).enabled) << id;
        EXPECT_TRUE(answered) << id;
        EXPECT_FALSE(run(id)) << id;
    }
    bool answered = true;
    state(ID_HELP_INFO, &answered);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(run(ID_HELP_INFO));
    // The Edit menu is nobody's.
    for (int id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
        state(id, &answered);
        EXPECT_FALSE(answered) << id;
    }
    EXPECT_TRUE(state(ID_CONTEXT_DUPLICATE).enabled); // enabled even without a selection
}

TEST_F(Commands, EveryMenuCommandStandsOnceInTheTable)
{
    std::vector<int> ids, keys;
    for (const ViewCommand& command : ViewCommands::table()) {
        if (command.id)
            ids.push_back(command.id);
        if (command.key)
            keys.push_back(command.key);
    }
    std::sort(ids.begin(), ids.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(ViewCommands::forKey(Qt::Key_Delete)->id, ID_CONTEXT_DELETEOBJECT);
    EXPECT_EQ(ViewCommands::forKey(Qt::Key_F5)->id, ID_CONTEXT_ORIGINALRATIO);
    EXPECT_STREQ(ViewCommands::find(ID_CONTEXT_ROTATE90)->text, "Rotate 90\u00B0");
}

} // namespace
} // namespace tavol
