// A composition edited on a screen holds each picture at the size that screen shows it, decoded in
// the background, while every number about it stays in the picture's true pixels.
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"
#include "support/RunUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

const CDrawableImage& imageAt(const CTavolDoc& doc, int index)
{
    return static_cast<const CDrawableImage&>(*doc.page().objectAt(index));
}

class HeldPictures : public ::testing::Test {
protected:
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    // Held for a page of 300 x 212 pixels (A4 landscape on a small screen).
    static void forSmallScreen(CTavolDoc& doc)
    {
        doc.setShownPage([](double, double, int& w, int& h) {
            w = 300;
            h = 212;
            return true;
        });
    }

    static bool loaded(CTavolDoc& doc)
    {
        return runUntil([&] { return doc.picturesLoading() == 0; });
    }

    // Three pictures of odd sizes, as cameras and scanners make them, so that a copy decoded at
    // 1/8 has not quite the picture's proportions: a JPEG as it is, a PNG (reduced once read),
    // and a JPEG turned a quarter, cropped and rotated.
    std::string writeComposition()
    {
        writeQuadrantPicture(path("a.jpg"), 1603, 1201);
        writeQuadrantPicture(path("b.png"), 1203, 1601);
        writeQuadrantPicture(path("c.jpg"), 1605, 1003);
        const std::string file = path("page.tavol");
        EXPECT_TRUE(writeFile(file, "29.7\n21\n3\n"
                                    "image|a.jpg|2;8;2;10|false|0;0;0;0|false|0\n"
                                    "image|b.png|5;15;12;20|false|0;0;0;0|false|0\n"
                                    "image|c.jpg|12;19;3;9|true|101;977;33;701|true|17.5|1\n"
                                    "z order\n2\n1\n0\n"));
        return file;
    }

    // The same edits on a composition: every one that reads the picture's size or crop.
    static void edit(CTavolDoc& doc)
    {
        for (int i = 0; i < doc.page().getObjectCount(); ++i) {
            auto& image = static_cast<CDrawableImage&>(*doc.page().objectAt(i));
            image.m_page_rect = {0, 0, 296, 209};
            image.m_page_region = {0, 21.0, 0, 29.7};
            image.OriginalRatio();
            image.ResizeWithScreenCoordinate(2, 37, 11);
            image.Rotate90();
            image.OriginalRatio();
        }
        auto& first = static_cast<CDrawableImage&>(*doc.page().objectAt(0));
        first.SetCrop(1199, 7, 3, 1600); // given right to left, as a drag from the right makes it
        first.OriginalRatio();
    }

    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
};

TEST_F(HeldPictures, ReducedCopiesKeepEveryNumberOfTheCompositionInTruePixels)
{
    const std::string file = writeComposition();
    CTavolDoc whole(m_messages), held(m_messages);
    forSmallScreen(held);
    ASSERT_TRUE(whole.OnOpenDocument(file));
    ASSERT_TRUE(held.OnOpenDocument(file));

    // Open before a single pixel is decoded: the page can show every object in its place.
    EXPECT_EQ(held.picturesToLoad(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(imageAt(held, i).hasPicture());
        EXPECT_EQ(imageAt(held, i).trueWidth(), int(imageAt(whole, i).image().getWidth())) << i;
        EXPECT_EQ(imageAt(held, i).trueHeight(), int(imageAt(whole, i).image().getHeight())) << i;
    }
    ASSERT_TRUE(loaded(held));
    for (int i = 0; i < 3; ++i) {
        const CDrawableImage& image = imageAt(held, i);
        EXPECT_TRUE(image.reduced()) << i;
        EXPECT_LT(image.image().getWidth(), imageAt(whole, i).image().getWidth()) << i;
        EXPECT_EQ(image.trueWidth(), int(imageAt(whole, i).image().getWidth())) << i;
    }
    // The crop of the turned picture shows the same part, in the copy's pixels.
    const double cropRatio = double(imageAt(whole, 2).croppedImage().getWidth()) / imageAt(whole, 2).croppedImage().getHeight();
    const fipImage& heldCrop = imageAt(held, 2).croppedImage();
    EXPECT_NEAR(double(heldCrop.getWidth()) / heldCrop.getHeight(), cropRatio, 0.05);
    EXPECT_TRUE(m_messages.texts().empty());

    // Saved as it was read, then after the same edits the same again.
    ASSERT_TRUE(whole.OnSaveDocument(path("whole.tavol")));
    ASSERT_TRUE(held.OnSaveDocument(path("held.tavol")));
    EXPECT_EQ(readFile(path("held.tavol")), readFile(path("whole.tavol")));
    edit(whole);
    edit(held);
    // A picture added on the screen is placed by its true proportions too.
    writeQuadrantPicture(path("d.jpg"), 2401, 1599);
    ASSERT_TRUE(whole.addImage(path("d.jpg")));
    ASSERT_TRUE(held.addImage(path("d.jpg")));
    ASSERT_TRUE(runUntil([&] { return imageAt(held, 3).hasPicture(); }));
    EXPECT_TRUE(imageAt(held, 3).reduced());
    ASSERT_TRUE(whole.OnSaveDocument(path("whole.tavol")));
    ASSERT_TRUE(held.OnSaveDocument(path("held.tavol")));
    EXPECT_EQ(readFile(path("held.tavol")), readFile(path("whole.tavol")));
}

// Adding a picture on a screen reads its header only: the object is there at once, in the place
// its true size gives, while its picture is decoded on the document's threads; the picture then
// arrives and the views are told.
TEST_F(HeldPictures, AddingReturnsWithAPlaceholderAndThePictureArrives)
{
    writeQuadrantPicture(path("big.jpg"), 2401, 1599);
    writeOrientedJpeg(path("side.jpg"), 2400, 1600, 6);
    CTavolDoc whole(m_messages), held(m_messages);
    forSmallScreen(held);
    int told = 0;
    held.setPicturesHandler([&] { ++told; });
    for (CTavolDoc* doc : {&whole, &held}) {
        ASSERT_TRUE(doc->OnNewDocument());
        ASSERT_TRUE(doc->addImage(path("big.jpg")));
        ASSERT_TRUE(doc->addImage(path("side.jpg")));
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(imageAt(held, i).hasPicture()) << i;
        EXPECT_EQ(imageAt(held, i).trueWidth(), imageAt(whole, i).trueWidth()) << i;
        EXPECT_EQ(imageAt(held, i).trueHeight(), imageAt(whole, i).trueHeight()) << i;
        EXPECT_EQ(imageAt(held, i).quarterTurns(), imageAt(whole, i).quarterTurns()) << i;
        EXPECT_EQ(held.page().objectAt(i)->m_position, whole.page().objectAt(i)->m_position) << i;
    }
    EXPECT_EQ(told, 0);
    ASSERT_TRUE(runUntil([&] { return imageAt(held, 0).hasPicture() && imageAt(held, 1).hasPicture(); }));
    EXPECT_GT(told, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(imageAt(held, i).reduced()) << i;
        // Turned upright like the whole picture: its proportions are the whole one's.
        const double heldRatio = double(imageAt(held, i).image().getWidth()) / imageAt(held, i).image().getHeight();
        const double wholeRatio = double(imageAt(whole, i).image().getWidth()) / imageAt(whole, i).image().getHeight();
        EXPECT_NEAR(heldRatio, wholeRatio, 0.02) << i;
    }
    EXPECT_TRUE(m_messages.texts().empty());
}

TEST_F(HeldPictures, APictureShownLargerIsDecodedSharperAndOneGoneSinceIsToldWithoutLosingThePage)
{
    const std::string file = writeComposition();
    CTavolDoc doc(m_messages);
    forSmallScreen(doc);
    ASSERT_TRUE(doc.OnOpenDocument(file));
    ASSERT_TRUE(loaded(doc));
    int repaints = 0;
    doc.setPicturesHandler([&] { ++repaints; });

    const unsigned before = imageAt(doc, 0).image().getWidth();
    doc.requestSharperCopy(0, 1000, 750); // zoomed in on it
    ASSERT_TRUE(runUntil([&] { return imageAt(doc, 0).image().getWidth() > before; }));
    EXPECT_GE(imageAt(doc, 0).image().getWidth(), 1000u);
    EXPECT_EQ(imageAt(doc, 0).trueWidth(), 1603);
    EXPECT_GE(repaints, 1);
    doc.requestSharperCopy(0, 1000, 750); // as sharp as that already: nothing more to read
    EXPECT_EQ(doc.picturesLoading(), 0);

    // The photo of another picture is deleted in another program; zooming in on it tells so.
    ASSERT_TRUE(QFile::remove(m_dir.filePath("b.png")));
    const unsigned shown = imageAt(doc, 1).image().getWidth();
    doc.requestSharperCopy(1, 1200, 1600);
    ASSERT_TRUE(runUntil([&] { return !m_messages.texts().empty(); }));
    ASSERT_EQ(m_messages.texts().size(), 1u);
    EXPECT_EQ(m_messages.texts().front().rfind("Unable to load image file b.png", 0), 0u) << m_messages.texts().front();
    EXPECT_TRUE(imageAt(doc, 1).hasPicture());
    EXPECT_EQ(imageAt(doc, 1).image().getWidth(), shown);
    doc.requestSharperCopy(1, 1200, 1600); // told once, not at every paint
    QCoreApplication::processEvents();
    EXPECT_EQ(m_messages.texts().size(), 1u);
    ASSERT_TRUE(doc.OnSaveDocument(path("again.tavol")));
    EXPECT_NE(readFile(path("again.tavol")).find("image|b.png|5;15;12;20|"), std::string::npos);
}

TEST_F(HeldPictures, ClosingWhileLoadingGivesTheDecodesUpAndLosesNothing)
{
    std::string text = "29.7\n21\n6\n";
    for (int i = 0; i < 6; ++i) {
        const std::string name = "big" + std::to_string(i) + ".png";
        writeQuadrantPicture(path(name.c_str()), 3000, 2000);
        text += "image|" + name + "|2;8;2;10|false|0;0;0;0|false|0\n";
    }
    text += "z order\n0\n1\n2\n3\n4\n5\n";
    ASSERT_TRUE(writeFile(path("big.tavol"), text));
    {
        CTavolDoc doc(m_messages);
        forSmallScreen(doc);
        doc.setLoadThreads(1);
        doc.setPicturesHandler([] { ADD_FAILURE() << "no picture may arrive for a closed composition"; });
        ASSERT_TRUE(doc.OnOpenDocument(path("big.tavol")));
        EXPECT_EQ(doc.picturesLoading(), 6);
        EXPECT_FALSE(doc.getChanged());
    } // closed at once
    QCoreApplication::processEvents(); // the calls the decodes posted, if any, are dropped
    EXPECT_TRUE(m_messages.texts().empty());
    EXPECT_EQ(readFile(path("big.tavol")), text);
}

} // namespace
} // namespace tavol
