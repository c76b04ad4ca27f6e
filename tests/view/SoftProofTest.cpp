#include "view/TavolView.h"

#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/ProofConversion.h"
#include "platform/RecordingMessageService.h"
#include "support/ColourPictures.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A saturated red picture and a mid-grey one on white paper, in a 640 x 480 page view (each of
// enough pixels for its print not to be marked soft, a mark drawn live over the page), and the
// printer profiles of the support folder written where the view's proof settings can name them.
class SoftProof : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.addImage(writeSolidPicture(dir.filePath("red.png").toStdString(), 600, 400, kRed)));
        doc.page().objectAt(0)->m_position = {3, 9, 4, 13};
        ASSERT_TRUE(doc.addImage(writeSolidPicture(dir.filePath("grey.png").toStdString(), 600, 400, kGrey)));
        doc.page().objectAt(1)->m_position = {3, 9, 16, 25};
        view = std::make_unique<CTavolView>(&doc);
        view->resize(640, 480);
        view->show();
        view->OnInitialUpdate();
        shown();
        paper = profileFile("paper.icc", paperPrinterProfile());
        swapped = profileFile("swapped.icc", swappedRedGreenProfile());
    }

    std::string profileFile(const char* name, const std::string& bytes)
    {
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    void useProfile(const std::string& path, bool simulatePaper = true)
    {
        ProofSettings settings;
        settings.output.printerProfile = path;
        settings.simulatePaper = simulatePaper;
        view->setProofSettings(settings);
    }
    QImage shown() { return view->viewport()->grab().toImage(); }
    QImage repainted()
    {
        view->invalidateCache();
        return shown();
    }
    // The middle of object i on the window, and a point of the paper away from the pictures.
    QPoint middleOf(int i) const
    {
        const IntRect& r = doc.page().objectAt(i)->m_screen_rect;
        const IntPoint scroll = view->scrollPosition();
        return {(r.left + r.right) / 2 - scroll.x, (r.top + r.bottom) / 2 - scroll.y};
    }
    QPoint paperPoint() const
    {
        const IntRect& page = view->pageRect();
        const IntPoint scroll = view->scrollPosition();
        return {page.left + page.width() / 2 - scroll.x, page.bottom - 10 - scroll.y};
    }
    COLORREF at(const QImage& image, const QPoint& p) const { return pixelAt(image, p.x(), p.y()); }

    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc{messages};
    std::unique_ptr<CTavolView> view;
    std::string paper, swapped;
};

TEST_F(SoftProof, ProofShowsThePaperAndOffGivesBackThePageExactlyWithoutDrawingIt)
{
    const QImage plain = shown();
    ASSERT_EQ(at(plain, paperPoint()), kWhite);
    ASSERT_EQ(at(plain, middleOf(0)), kRed);
    // Moved without telling the view: a proof drawn from the pictures again would show the move.
    const PageRect before = doc.page().objectAt(0)->m_position;
    doc.page().objectAt(0)->m_position = {12, 18, 4, 13};

    useProfile(paper);
    ASSERT_TRUE(view->setProofColours(true));
    EXPECT_FALSE(view->cacheDirty());
    const QImage proofed = shown();
    EXPECT_NE(proofed, plain);
    // The paper's warm white, darker than the screen's.
    const COLORREF white = at(proofed, paperPoint());
    EXPECT_GT(int(GetRValue(white)) - int(GetBValue(white)), 12);
    EXPECT_LT(GetGValue(white), 250);
    // Around the paper is the window's, not the print's.
    EXPECT_EQ(pixelAt(proofed, 3, 3), pixelAt(plain, 3, 3));
    const IntRect& page = view->pageRect();
    const IntPoint scroll = view->scrollPosition();
    EXPECT_EQ(pixelAt(proofed, page.left - scroll.x, page.top - scroll.y), kBlack); // the paper's border
    // The red the printer cannot reach comes out muted.
    const COLORREF red = at(proofed, middleOf(0));
    EXPECT_FALSE(near(red, kRed, 10));
    EXPECT_GT(GetRValue(red), GetGValue(red));

    EXPECT_FALSE(view->setProofColours(false));
    EXPECT_EQ(shown(), plain);
    EXPECT_FALSE(view->cacheDirty());
    doc.page().objectAt(0)->m_position = before;
    EXPECT_EQ(repainted(), plain);
}

// The proof is the page printed and looked at again, never the printer's own numbers: a profile
// that swaps red and green gives the page back as it is, where the numbers sent to the printer
// would show red as green.
TEST_F(SoftProof, ProfileThatSwapsChannelsProofsToTheSameColours)
{
    const QImage plain = shown();
    useProfile(swapped);
    ASSERT_TRUE(view->setProofColours(true));
    const QImage proofed = shown();
    EXPECT_TRUE(near(at(proofed, middleOf(0)), kRed, 3)) << std::hex << at(proofed, middleOf(0));
    EXPECT_TRUE(near(at(proofed, middleOf(1)), kGrey, 3));
    EXPECT_TRUE(near(at(proofed, paperPoint()), kWhite, 3));
    EXPECT_EQ(fromSrgb(swappedRedGreenProfile(), kRed) & 0x00ff00, 0x00ff00u); // the printer's numbers
    view->setProofColours(false);
    EXPECT_EQ(shown(), plain);
}

struct PaperCase {
    const char* name;
    bool simulatePaper;
    bool warmPaper; // the paper's white shows warm and dimmed, else as the screen's white
};

void PrintTo(const PaperCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoftProofPaper : public SoftProof, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(SoftProofPaper, PaperWhiteIsSimulatedOnlyWhenAsked)
{
    useProfile(paper, GetParam().simulatePaper);
    ASSERT_TRUE(view->setProofColours(true));
    const COLORREF white = at(shown(), paperPoint());
    if (GetParam().warmPaper)
        EXPECT_GT(int(GetRValue(white)) - int(GetBValue(white)), 12) << std::hex << white;
    else
        EXPECT_TRUE(near(white, kWhite, 2)) << std::hex << white;
}

INSTANTIATE_TEST_SUITE_P(Cases, SoftProofPaper,
                         ::testing::ValuesIn(std::vector<PaperCase>{{"absolute", true, true}, {"relative", false, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoftProof, GamutWarningMarksWhatThePrinterCannotReachAndNothingElse)
{
    useProfile(paper);
    ASSERT_TRUE(view->setProofColours(true));
    const QImage proofed = shown();
    EXPECT_TRUE(view->setGamutWarning(true));
    const QImage warned = shown();
    EXPECT_EQ(at(warned, middleOf(0)), kMagenta);
    EXPECT_NE(at(warned, middleOf(1)), kMagenta);
    EXPECT_TRUE(near(at(warned, middleOf(1)), at(proofed, middleOf(1)), 2));
    EXPECT_FALSE(view->setGamutWarning(false));
    EXPECT_TRUE(near(at(shown(), middleOf(0)), at(proofed, middleOf(0)), 1));
}

TEST_F(SoftProof, TogglingDecodesNothingAndKeepsThePicturesHeld)
{
    const auto& red = static_cast<const CDrawableImage&>(*doc.page().objectAt(0));
    const auto& grey = static_cast<const CDrawableImage&>(*doc.page().objectAt(1));
    const BYTE* redPixels = red.image().accessPixels();
    const BYTE* greyPixels = grey.image().accessPixels();
    ASSERT_NE(redPixels, nullptr);
    // With their files gone, a picture decoded again would come out missing.
    ASSERT_TRUE(QFile::remove(dir.filePath("red.png")));
    ASSERT_TRUE(QFile::remove(dir.filePath("grey.png")));
    useProfile(paper);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(view->setProofColours(true));
        view->setGamutWarning(round % 2 == 0);
        EXPECT_NE(at(shown(), middleOf(1)), RGB(128, 128, 128)) << round; // proofed, not as drawn
        view->setProofColours(false);
        EXPECT_EQ(at(shown(), middleOf(0)), kRed) << round;
    }
    EXPECT_EQ(red.image().accessPixels(), redPixels);
    EXPECT_EQ(grey.image().accessPixels(), greyPixels);
    EXPECT_TRUE(red.hasPicture());
    EXPECT_FALSE(red.isMissing());
    EXPECT_EQ(doc.picturesLoading(), 0);
}

// The selected picture is drawn at each paint over the cache: it is proofed as the rest is.
TEST_F(SoftProof, SelectedPictureIsProofedAsTheOthers)
{
    useProfile(paper);
    ASSERT_TRUE(view->setProofColours(true));
    const COLORREF unselected = at(shown(), middleOf(0));
    view->setSelectedObject(0);
    const QImage image = shown();
    EXPECT_EQ(at(image, middleOf(0)), unselected);
    // Its handles are drawn after the proof, in their own colours.
    EXPECT_FALSE(view->handleRects().empty());
    EXPECT_EQ(image, shown());
}

TEST_F(SoftProof, ScrollingAndZoomingKeepTheProofAsAFullPaintMakesIt)
{
    useProfile(paper);
    ASSERT_TRUE(view->setProofColours(true));
    const QPoint centre(320, 240);
    QWheelEvent wheel(centre, view->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 960), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QApplication::processEvents();
    EXPECT_TRUE(view->proofColours());
    shown();
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    ASSERT_GT(h->maximum(), 100);
    const QPoint steps[] = {{0, 7}, {13, 0}, {-9, -5}, {200, 0}, {0, 300}};
    for (const QPoint& step : steps) {
        h->setValue(h->value() + step.x());
        v->setValue(v->value() + step.y());
        EXPECT_FALSE(view->cacheDirty()) << step.x() << "," << step.y();
        const QImage scrolled = shown();
        EXPECT_FALSE(view->proofDirty());
        EXPECT_EQ(scrolled, repainted()) << step.x() << "," << step.y();
    }
}

struct RefusedCase {
    const char* name;
    const char* file;     // written with bytes, or none
    const char* bytes;
    const char* message;  // the start of what the user is told
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoftProofRefused : public SoftProof, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SoftProofRefused, IsToldAndStaysOff)
{
    const RefusedCase& c = GetParam();
    std::string path;
    if (c.file) {
        path = dir.filePath(c.file).toStdString();
        if (c.bytes) {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
    }
    useProfile(path);
    const QImage plain = shown();
    EXPECT_FALSE(view->setProofColours(true));
    EXPECT_FALSE(view->proofColours());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0].rfind(c.message, 0), 0u) << messages.texts()[0];
    EXPECT_EQ(shown(), plain);
    CmdUI ui;
    ASSERT_TRUE(view->OnUpdateCmdUI(ID_VIEW_GAMUT_WARNING, ui));
    EXPECT_FALSE(ui.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftProofRefused,
    ::testing::ValuesIn(std::vector<RefusedCase>{
        {"NoProfile", nullptr, nullptr, "Choose a printer profile in the print options first."},
        {"NotAProfile", "notes.icc", "not a profile at all", "The printer profile "},
        {"Missing", "gone.icc", nullptr, "The printer profile "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoftProof, MenuItemsShowTheStateAndTheWarningWaitsForTheProof)
{
    useProfile(paper);
    CmdUI proof, warning;
    ASSERT_TRUE(view->OnUpdateCmdUI(ID_VIEW_PROOF_COLOURS, proof));
    ASSERT_TRUE(view->OnUpdateCmdUI(ID_VIEW_GAMUT_WARNING, warning));
    EXPECT_FALSE(proof.checked);
    EXPECT_FALSE(warning.enabled);
    EXPECT_TRUE(view->OnCmdMsg(ID_VIEW_GAMUT_WARNING)); // not while the proof is off
    EXPECT_FALSE(view->gamutWarning());
    EXPECT_TRUE(view->OnCmdMsg(ID_VIEW_PROOF_COLOURS));
    EXPECT_TRUE(view->OnCmdMsg(ID_VIEW_GAMUT_WARNING));
    proof = warning = CmdUI{};
    view->OnUpdateCmdUI(ID_VIEW_PROOF_COLOURS, proof);
    view->OnUpdateCmdUI(ID_VIEW_GAMUT_WARNING, warning);
    EXPECT_TRUE(proof.checked);
    EXPECT_TRUE(warning.enabled);
    EXPECT_TRUE(warning.checked);
    EXPECT_EQ(at(shown(), middleOf(0)), kMagenta);
    EXPECT_FALSE(view->cacheDirty());
    EXPECT_TRUE(messages.texts().empty());
}

} // namespace
} // namespace tavol
