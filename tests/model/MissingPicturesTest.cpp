#include "model/DrawableImage.h"
#include "model/PictureFinder.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "platform/Surface.h"
#include "support/DocumentFixture.h"
#include "support/Pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

const CDrawableImage& imageAt(const CTavolDoc& doc, int index)
{
    return static_cast<const CDrawableImage&>(*doc.page().objectAt(index));
}

// A composition of three pictures named relative to it; b.png, cropped and turned, is gone.
class MissingPictures : public DocumentFixture {
protected:
    static constexpr const char* kText = "29.7\r\n21\r\n3\r\n"
                                         "image|a.png|1;5;1;9|false|0;0;0;0|false|0\r\n"
                                         "image|pics/b.png|6;14;10;18|true|10;30;20;60|true|15|1\r\n"
                                         "image|c.png|2;6;20;26|false|0;0;0;0|false|0\r\n"
                                         "z order\r\n1\r\n2\r\n0\r\n";

    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("album") && QDir(m_dir.path()).mkpath("moved/deep"));
        writeQuadrantPicture(path("album/a.png"), 40, 20);
        writeQuadrantPicture(path("album/c.png"), 30, 30);
        QFile file(QString::fromStdString(page()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kText);
        file.close();
        m_doc.setKeepMissing(true);
        ASSERT_TRUE(m_doc.OnOpenDocument(page())) << (m_messages.texts().empty() ? "" : m_messages.texts().back());
    }
    std::string page() const { return path("album/page.tavol"); }
};

TEST_F(MissingPictures, OpenWithAPlaceholderAndSaveTheRecordByteForByte)
{
    EXPECT_EQ(m_doc.page().getObjectCount(), 3);
    EXPECT_EQ(m_doc.missingPictures(), std::vector<int>{1});
    const CDrawableImage& b = imageAt(m_doc, 1);
    EXPECT_FALSE(b.hasPicture());
    EXPECT_EQ(b.missingReason(), "There is no such file.");
    EXPECT_EQ(b.quarterTurns(), 1);
    EXPECT_TRUE(m_messages.texts().empty()); // the desktop tells the user, not the document
    EXPECT_EQ(saved("album/again.tavol"), kText);

    // Without being asked to keep them, a composition with a missing picture is refused as before.
    RecordingMessageService messages;
    CTavolDoc strict(messages);
    EXPECT_FALSE(strict.OnOpenDocument(page()));
    EXPECT_EQ(strict.lastOpenResult(), CTavolDoc::OpenResult::PictureMissing);
}

TEST_F(MissingPictures, APlaceholderIsALightGreyCardWithACross)
{
    QImage page(297, 210, QImage::Format_RGB32);
    page.fill(Qt::white);
    Surface surface(page);
    CDrawableImage& b = static_cast<CDrawableImage&>(*m_doc.page().objectAt(1));
    b.m_rotated = false; // upright, so that its corners are where the rectangle says
    b.m_page_rect = {0, 0, 296, 209};
    b.m_page_region = {0, 21.0, 0, 29.7};
    b.Draw(surface);
    surface.painter().end();
    // 10 px a centimetre: the card spans columns 100 to 180 and rows 60 to 140.
    EXPECT_EQ(page.pixel(110, 100) & 0xffffff, 0xebebebu); // off the cross
    EXPECT_NE(page.pixel(140, 100) & 0xffffff, 0xebebebu); // its centre, where the lines cross
    EXPECT_EQ(page.pixel(190, 100) & 0xffffff, 0xffffffu); // beside it, the paper
    // Resizing by a corner keeps the card's proportions, as a picture's.
    const double before = (b.m_position.right - b.m_position.left) / (b.m_position.bottom - b.m_position.top);
    b.ResizeWithScreenCoordinate(2, 20, 3);
    EXPECT_NEAR((b.m_position.right - b.m_position.left) / (b.m_position.bottom - b.m_position.top), before, 1e-9);
}

TEST_F(MissingPictures, RelinkedFromAFolderItIsOneStepThatUndoes)
{
    writeQuadrantPicture(path("moved/b.png"), 200, 100); // large enough for the crop once turned
    const CDrawableImage* missing = &imageAt(m_doc, 1);
    const auto found = PictureFinder::inFolder(m_doc, path("moved"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], std::make_pair(1, path("moved/b.png")));
    ASSERT_TRUE(m_doc.relinkPictures(found, QStringLiteral("Relink pictures")));
    EXPECT_TRUE(m_doc.missingPictures().empty());
    const CDrawableImage& b = imageAt(m_doc, 1);
    EXPECT_EQ(b.trueWidth(), 100); // turned a quarter
    EXPECT_EQ(b.trueHeight(), 200);
    EXPECT_EQ(m_doc.page().getZOrder(), (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(m_doc.getChanged());
    // With the size of the picture found, which its crop is made on now.
    EXPECT_EQ(saved("album/relinked.tavol"), std::string(kText).replace(std::string(kText).find("pics/b.png"), 10,
                                                                          "../moved/b.png") +
                                                 "picture sizes\r\n1;200;100\r\n");

    m_doc.history().undo();
    EXPECT_EQ(&imageAt(m_doc, 1), missing); // the very placeholder, back in its place
    EXPECT_EQ(saved("album/undone.tavol"), kText);
    m_doc.history().redo();
    EXPECT_FALSE(imageAt(m_doc, 1).isMissing());
}

TEST_F(MissingPictures, APictureOfUnknownFormerSizeKeepsItsCropInPixelsAndSaysSo)
{
    // 50 wide once turned; the crop reaches 60. The size the crop was made on is not known, so
    // no factor can tell which part of this file it was: kept, and said.
    writeQuadrantPicture(path("moved/b.png"), 100, 50);
    std::vector<std::string> notes;
    ASSERT_TRUE(m_doc.relinkPictures({{1, path("moved/b.png")}}, QStringLiteral("Relink picture"), &notes));
    const IntRect crop = imageAt(m_doc, 1).m_crop_rect;
    EXPECT_EQ(crop, (IntRect{20, 10, 60, 30}));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("is kept as it was, in pixels"), std::string::npos) << notes[0];
    // An unreadable file relinks nothing and says why.
    QFile junk(QString::fromStdString(path("moved/c.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    m_doc.history().undo();
    std::vector<std::string> failures;
    EXPECT_FALSE(m_doc.relinkPictures({{1, path("moved/c.png")}}, QStringLiteral("Relink picture"), &failures));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("Unable to load image file " + path("moved/c.png"), 0), 0u);
    EXPECT_TRUE(imageAt(m_doc, 1).isMissing());
}

TEST_F(MissingPictures, ASearchFindsNamesInSubfoldersAndReportsANameFoundTwice)
{
    writeQuadrantPicture(path("moved/deep/b.png"), 200, 100);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path("album/c.png"))));
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    doc.setKeepMissing(true);
    ASSERT_TRUE(doc.OnOpenDocument(page()));
    ASSERT_EQ(doc.missingPictures(), (std::vector<int>{1, 2}));
    writeQuadrantPicture(path("moved/c.png"), 8, 8);
    writeQuadrantPicture(path("moved/deep/c.png"), 8, 8);
    // A link back up the tree is not followed: the search ends.
    ASSERT_TRUE(QFile::link(QString::fromStdString(path("moved")), QString::fromStdString(path("moved/deep/loop"))));

    const std::vector<std::string> names = PictureFinder::missingNames(doc);
    EXPECT_EQ(names, (std::vector<std::string>{"b.png", "c.png"}));
    int lastFolders = 0;
    const PictureFinder::Found found =
        PictureFinder::search(names, {path("moved")}, nullptr, [&](int folders, int) { lastFolders = folders; });
    EXPECT_EQ(lastFolders, 2);
    const PictureFinder::Choice choice = PictureFinder::choose(PictureFinder::wanted(doc), PictureFinder::describe(found));
    ASSERT_EQ(choice.chosen.size(), 1u);
    EXPECT_EQ(choice.chosen[0], std::make_pair(1, path("moved/deep/b.png")));
    ASSERT_EQ(choice.ambiguous.size(), 1u);
    EXPECT_EQ(choice.ambiguous[0].index, 2);
    ASSERT_EQ(choice.ambiguous[0].candidates.size(), 2u);
    EXPECT_EQ(choice.ambiguous[0].candidates[0].path, path("moved/c.png"));
    EXPECT_EQ(choice.ambiguous[0].candidates[1].path, path("moved/deep/c.png"));
    EXPECT_EQ(choice.ambiguous[0].candidates[1].width, 8); // read from its header

    // Cancelled before it starts, it finds nothing.
    const std::atomic<bool> cancel{true};
    EXPECT_TRUE(PictureFinder::search(names, {path("moved")}, &cancel).empty());
}

} // namespace
} // namespace tavol
