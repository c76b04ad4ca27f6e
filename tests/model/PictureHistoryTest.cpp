// A picture held for the screen goes through crops, uncrops, copies arriving from the decoding
// threads and the undo history in any order, and shows after each of them what its state says.
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"
#include "support/RunUntil.h"

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tavol {
namespace {

using namespace testing;

// Held for a page of 300 x 212 pixels (A4 landscape on a small screen).
void forSmallScreen(CTavolDoc& doc)
{
    doc.setShownPage([](double, double, int& w, int& h) {
        w = 300;
        h = 212;
        return true;
    });
}

enum class Step { Crop, Uncrop, FirstCopy, Sharper, Undo, Redo };

const char* nameOf(Step step)
{
    switch (step) {
    case Step::Crop: return "crop";
    case Step::Uncrop: return "uncrop";
    case Step::FirstCopy: return "first copy";
    case Step::Sharper: return "sharper copy";
    case Step::Undo: return "undo";
    case Step::Redo: return "redo";
    }
    return "?";
}

std::string describe(const std::vector<Step>& steps)
{
    std::string text;
    for (const Step step : steps)
        text += std::string(text.empty() ? "" : ", ") + nameOf(step);
    return text;
}

// Every order of a few steps, each order a case.
std::vector<std::vector<Step>> orders(std::vector<Step> steps)
{
    std::sort(steps.begin(), steps.end());
    std::vector<std::vector<Step>> all;
    do
        all.push_back(steps);
    while (std::next_permutation(steps.begin(), steps.end()));
    return all;
}

struct Sequence {
    std::vector<Step> steps;
    friend void PrintTo(const Sequence& s, std::ostream* out) { *out << describe(s.steps); }
};

std::vector<Sequence> sequences()
{
    std::vector<Sequence> out;
    // From a composition as opened, its picture cropped by the file and not decoded yet.
    for (auto& steps : orders({Step::Uncrop, Step::FirstCopy, Step::Sharper, Step::Undo, Step::Redo}))
        out.push_back({steps});
    // Cropped again by the user in between.
    for (auto& steps : orders({Step::Uncrop, Step::Crop, Step::FirstCopy, Step::Sharper, Step::Undo}))
        out.push_back({steps});
    return out;
}

// The quarters of the picture are red, green, blue and white; what an object shows is sampled at
// 60% across and down. Whole, that is in the white quarter; cropped by the file to the top left
// three quarters, in the red one; cropped by the user to the bottom three quarters, in the blue.
constexpr int kWidth = 1603, kHeight = 1201;
constexpr IntRect kFileCrop{0, 0, 1202, 900};
constexpr IntRect kUserCrop{0, 301, 1202, 1201};

class PictureThroughHistory : public ::testing::TestWithParam<Sequence> {
protected:
    // One picture and one composition for every case: each opens it anew.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        writeQuadrantPicture(s_dir->filePath("a.jpg").toStdString(), kWidth, kHeight);
        // Placed 8 x 6 cm, so that a copy of half the picture's size serves the small page.
        writeFile(composition(), "29.7\n21\n1\nimage|a.jpg|2;8;2;10|true|0;900;0;1202|false|0\nz order\n0\n");
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string composition() { return s_dir->filePath("page.tavol").toStdString(); }

    static QTemporaryDir* s_dir;
    RecordingMessageService m_messages;
};

QTemporaryDir* PictureThroughHistory::s_dir = nullptr;

// What a picture shows, sampled at 60% across and down from its top left corner.
COLORREF sample(const fipImage& shown)
{
    RGBQUAD c{};
    // FreeImage's rows run bottom up.
    shown.getPixelColor(shown.getWidth() * 6 / 10, shown.getHeight() - 1 - shown.getHeight() * 6 / 10, &c);
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

TEST_P(PictureThroughHistory, ShowsWhatItsStateSaysAfterEveryStep)
{
    CTavolDoc doc(m_messages);
    forSmallScreen(doc);
    ASSERT_TRUE(doc.OnOpenDocument(composition()));
    auto& image = static_cast<CDrawableImage&>(*doc.page().objectAt(0));
    bool arrived = false;

    for (const Step step : GetParam().steps) {
        switch (step) {
        case Step::Crop:
            doc.beginChange();
            image.SetCrop(kUserCrop.left, kUserCrop.top, kUserCrop.right, kUserCrop.bottom);
            image.OriginalRatio();
            doc.commitChange("Crop");
            break;
        case Step::Uncrop:
            doc.beginChange();
            image.m_cropped = false;
            image.OriginalRatio();
            doc.commitChange("Uncrop");
            break;
        case Step::FirstCopy:
            ASSERT_TRUE(runUntil([&] { return doc.picturesLoading() == 0; }));
            EXPECT_TRUE(image.reduced()); // held for the small page, so that a sharper copy can come
            arrived = true;
            break;
        case Step::Sharper:
            doc.requestSharperCopy(0, kWidth, kHeight);
            if (arrived) {
                ASSERT_TRUE(runUntil([&] { return !image.reduced(); }));
            }
            break;
        case Step::Undo: doc.history().undo(); break;
        case Step::Redo: doc.history().redo(); break;
        }
        SCOPED_TRACE(std::string("after ") + nameOf(step));
        EXPECT_EQ(image.hasPicture(), arrived);
        if (!arrived)
            continue;
        const fipImage& shown = image.shownImage();
        ASSERT_TRUE(shown.isValid());
        const IntRect crop = image.m_crop_rect;
        const COLORREF expected = !image.m_cropped ? kWhite : crop == kFileCrop ? kRed : kBlue;
        EXPECT_TRUE(near(sample(shown), expected)) << std::hex << sample(shown);
        if (image.m_cropped) {
            // In proportion with the crop, whatever size of copy it was cut from.
            EXPECT_NEAR(double(shown.getWidth()) / shown.getHeight(), double(crop.width()) / crop.height(), 0.02);
        }
    }
    EXPECT_TRUE(m_messages.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(AnyOrder, PictureThroughHistory, ::testing::ValuesIn(sequences()));

} // namespace
} // namespace tavol

namespace tavol {
namespace {

using namespace testing;

// Answers every message by running the event loop until a condition holds, as a modal message box
// runs its own: whatever was posted meanwhile is delivered while the message shows.
class EventsWhileShown : public RecordingMessageService {
public:
    std::function<bool()> until;
    int depth = 0, deepest = 0;

    MessageAnswer showMessage(const std::string& text, MessageButtons buttons, const std::string& caption) override
    {
        const MessageAnswer answer = RecordingMessageService::showMessage(text, buttons, caption);
        deepest = std::max(deepest, ++depth);
        if (until)
            runUntil(until);
        --depth;
        return answer;
    }
};

TEST(PicturesArriving, ASecondResultDeliveredWhileAFailureIsToldIsTakenAfterIt)
{
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };
    writeQuadrantPicture(path("a.jpg"), 1603, 1201);
    ASSERT_TRUE(writeFile(path("page.tavol"), "29.7\n21\n1\nimage|a.jpg|2;8;2;10|false|0;0;0;0|false|0\nz order\n0\n"));
    EventsWhileShown messages;
    CTavolDoc doc(messages);
    doc.setLoadThreads(1);
    forSmallScreen(doc);
    ASSERT_TRUE(doc.OnOpenDocument(path("page.tavol")));
    ASSERT_TRUE(runUntil([&] { return doc.picturesLoading() == 0; }));
    auto& image = static_cast<CDrawableImage&>(*doc.page().objectAt(0));
    ASSERT_TRUE(image.reduced());

    // Another program saves a picture of another size over the file: the first copy asked for
    // (small, read quickly) is refused and told, and the second (the whole picture, read slowly
    // on the same thread) comes in while that message shows.
    writeQuadrantPicture(path("a.jpg"), 4000, 3000);
    doc.requestSharperCopy(0, 700, 520);
    doc.requestSharperCopy(0, 3000, 3000);
    image.ReleasePictures();
    messages.until = [&] { return doc.picturesDecoding() == 0; };
    ASSERT_TRUE(runUntil([&] { return doc.picturesDecoding() == 0 && messages.depth == 0; }));

    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts().front().rfind("Unable to load image file a.jpg", 0), 0u) << messages.texts().front();
    EXPECT_EQ(messages.deepest, 1);
    EXPECT_FALSE(image.hasPicture());
    EXPECT_EQ(doc.picturesLoading(), 0);
    // Told once: the picture is not asked for again.
    doc.requestSharperCopy(0, 3000, 3000);
    EXPECT_EQ(doc.picturesDecoding(), 0u);
    ASSERT_TRUE(doc.OnSaveDocument(path("again.tavol")));
    EXPECT_NE(readFile(path("again.tavol")).find("image|a.jpg|2;8;2;10|"), std::string::npos);
}

} // namespace
} // namespace tavol
