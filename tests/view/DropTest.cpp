#include "view/TavolView.h"

#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/FileNameImage.h"
#include "platform/FileUri.h"
#include "platform/MessageService.h"
#include "platform/RecordingMessageService.h"
#include "support/ColourPictures.h"
#include "support/Pictures.h"
#include "support/RunUntil.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace tavol {
namespace {

using namespace testing;

// An empty A4 page in an 800 x 600 view, and pictures to drop on it.
class Drop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        red = writeSolidPicture(dir.filePath("red.png").toStdString(), 400, 300, kRed);
        blue = writeSolidPicture(dir.filePath("blue.jpg").toStdString(), 300, 400, kBlue);
        view = std::make_unique<CTavolView>(&doc);
        view->resize(800, 600);
        view->show();
        view->OnInitialUpdate();
    }

    // Drags data over the view's point at and drops it there when the view takes it; true when
    // the view took it.
    bool dragAndDrop(const QMimeData& data, QPoint at = {400, 300})
    {
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
        QDragMoveEvent move(at + QPoint(3, 3), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(at + QPoint(3, 3), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        return true;
    }
    bool dropPath(const std::string& path, QPoint at = {400, 300})
    {
        std::unique_ptr<QMimeData> data(makeFileNameImageData(path));
        return dragAndDrop(*data, at);
    }
    const std::string& fileOf(int index) const
    {
        return static_cast<const CDrawableImage*>(doc.page().objectAt(index))->m_file_name;
    }

    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc{messages};
    std::unique_ptr<CTavolView> view;
    std::string red, blue;
};

TEST_F(Drop, ADroppedPictureLandsOnTopInItsInitialPlaceUnselected)
{
    ASSERT_TRUE(dropPath(red, {100, 100}));
    view->setSelectedObject(0);
    ASSERT_TRUE(dropPath(blue, {700, 500}));
    ASSERT_EQ(doc.page().getObjectCount(), 2);
    EXPECT_EQ(fileOf(0), red);
    EXPECT_EQ(fileOf(1), blue);
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{1, 0}));
    EXPECT_EQ(view->selectedObject(), -1);
    EXPECT_TRUE(doc.getChanged());
    EXPECT_TRUE(messages.shown().empty());

    // The place comes from the page alone: as addImage puts the picture, wherever it was dropped
    // and however the view is zoomed and scrolled.
    RecordingMessageService quiet;
    CTavolDoc reference(quiet);
    ASSERT_TRUE(reference.OnNewDocument());
    ASSERT_TRUE(reference.addImage(blue));
    EXPECT_EQ(doc.page().objectAt(1)->m_position, reference.page().objectAt(0)->m_position);

    for (int i = 0; i < 6; ++i) {
        QWheelEvent zoom(QPointF(400, 300), view->viewport()->mapToGlobal(QPoint(400, 300)), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &zoom);
    }
    ASSERT_GT(view->zoom(), 1.5);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    ASSERT_TRUE(dropPath(blue, {20, 20}));
    ASSERT_EQ(doc.page().getObjectCount(), 3);
    EXPECT_EQ(doc.page().objectAt(2)->m_position, reference.page().objectAt(0)->m_position);
}

TEST_F(Drop, APictureThatCannotBeReadIsReportedAndStillMarksTheCompositionChanged)
{
    const std::string missing = dir.filePath("gone.jpg").toStdString();
    ASSERT_TRUE(dropPath(missing));
    EXPECT_EQ(doc.page().getObjectCount(), 0);
    // Told once the drop has ended, not while its source waits for it.
    EXPECT_TRUE(messages.texts().empty());
    QApplication::processEvents();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Unable to load image file " + missing});
    EXPECT_TRUE(doc.getChanged());
}

// A phone's HEIC photo, turned by its own turn, drops like any picture.
TEST_F(Drop, AHeicPhotoDropsLikeAnyPicture)
{
    if (const std::string missing = heicEncoderMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const std::string phone = dir.filePath("phone.heic").toStdString();
    HeicPicture heic;
    heic.orientation = 8; // a quarter turn counter-clockwise to show it
    ASSERT_TRUE(writeHeicPatches(phone, 160, 120, heic));
    ASSERT_TRUE(dropPath(phone));
    ASSERT_EQ(doc.page().getObjectCount(), 1);
    EXPECT_EQ(fileOf(0), phone);
    const auto& image = static_cast<const CDrawableImage&>(*doc.page().objectAt(0));
    EXPECT_EQ(image.trueWidth(), 120);
    EXPECT_EQ(image.trueHeight(), 160);
    EXPECT_TRUE(messages.shown().empty());
}

// Files dragged from a file manager: several at once, the first centred where they were dropped
// and the next half a centimetre further, the ones that cannot be read told together, all of it
// one step of the history; taken as a copy, and the source told nothing was moved.
TEST_F(Drop, FilesFromAnyProgramAreAddedAtTheDropPointAsOneStep)
{
    const std::string text = dir.filePath("notes.jpg").toStdString();
    ASSERT_TRUE(writeFile(text, "not a picture"));
    const std::string missing = dir.filePath("gone.png").toStdString();
    QMimeData files;
    files.setData("text/uri-list", FileUri::uriList({red, text, blue, missing}));

    const QPoint at(300, 250);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);

    ASSERT_EQ(doc.page().getObjectCount(), 2);
    EXPECT_EQ(fileOf(0), red);
    EXPECT_EQ(fileOf(1), blue);
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{1, 0}));
    EXPECT_EQ(view->selectedObject(), -1);
    const IntRect shown = PageToScreen(view->pageRect(), view->pageRegion(), doc.page().objectAt(0)->m_position);
    const IntPoint scroll = view->scrollPosition();
    EXPECT_NEAR((shown.left + shown.right) / 2.0 - scroll.x, at.x(), 1.0);
    EXPECT_NEAR((shown.top + shown.bottom) / 2.0 - scroll.y, at.y(), 1.0);
    const auto centreX = [&](int i) { return (doc.page().objectAt(i)->m_position.left + doc.page().objectAt(i)->m_position.right) / 2; };
    const auto centreY = [&](int i) { return (doc.page().objectAt(i)->m_position.top + doc.page().objectAt(i)->m_position.bottom) / 2; };
    EXPECT_NEAR(centreX(1) - centreX(0), CTavolView::kCascade, 0.05);
    EXPECT_NEAR(centreY(1) - centreY(0), CTavolView::kCascade, 0.05);

    EXPECT_TRUE(messages.texts().empty());
    QApplication::processEvents();
    ASSERT_EQ(messages.texts().size(), 1u);
    const std::string message = messages.texts().front();
    EXPECT_NE(message.find("Unable to load image file " + text), std::string::npos) << message;
    EXPECT_NE(message.find("Unable to load image file " + missing), std::string::npos) << message;
    EXPECT_LT(message.find(text), message.find(missing));

    EXPECT_EQ(doc.history().count(), 1);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Add pictures"));
    doc.history().undo();
    EXPECT_EQ(doc.page().getObjectCount(), 0);
}

TEST_F(Drop, DataWithoutAPictureFileIsRefused)
{
    QMimeData web;
    web.setData("text/uri-list", "https://example.com/photo.jpg\r\n");
    web.setText(QString::fromStdString(red));
    EXPECT_FALSE(dragAndDrop(web));
    QDropEvent stray(QPointF(400, 300), Qt::MoveAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &stray);
    EXPECT_EQ(doc.page().getObjectCount(), 0);
    EXPECT_FALSE(doc.getChanged());

    // A drag that offers files only to be moved is refused: taking them would move them.
    QMimeData files;
    files.setData("text/uri-list", FileUri::uriList({red}));
    QDragEnterEvent moveOnly(QPoint(400, 300), Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &moveOnly);
    EXPECT_FALSE(moveOnly.isAccepted());

    // The payload of the strip is read up to its zero byte.
    QMimeData trailing;
    trailing.setData("FileNameImage", encodeFileNameImage(red) + QByteArray("ignored"));
    EXPECT_TRUE(dragAndDrop(trailing));
    ASSERT_EQ(doc.page().getObjectCount(), 1);
    EXPECT_EQ(fileOf(0), red);
}

// Files copied in a file manager and pasted come in as dropped files do, at their initial place.
TEST_F(Drop, PastedFilesAreAddedAsOneStep)
{
    auto* files = new QMimeData;
    files->setData("text/uri-list", FileUri::uriList({blue, red}));
    QGuiApplication::clipboard()->setMimeData(files);
    ASSERT_TRUE(view->OnCmdMsg(ID_EDIT_PASTE));
    ASSERT_EQ(doc.page().getObjectCount(), 2);
    EXPECT_EQ(fileOf(0), blue);
    EXPECT_EQ(fileOf(1), red);
    RecordingMessageService quiet;
    CTavolDoc reference(quiet);
    ASSERT_TRUE(reference.OnNewDocument());
    ASSERT_TRUE(reference.addImage(blue));
    EXPECT_EQ(doc.page().objectAt(0)->m_position, reference.page().objectAt(0)->m_position);
    EXPECT_EQ(doc.history().count(), 1);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Paste picture"));
    EXPECT_TRUE(messages.shown().empty());
    QGuiApplication::clipboard()->clear();
}

// Pictures that take their initial place one after another (Enter in the strip, Add pictures...
// again) do not land on one another: each goes half a centimetre further right and down.
TEST_F(Drop, PicturesAddedOneAfterAnotherGoOnAlongTheCascade)
{
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(view->addPictures({red}), 1);
    ASSERT_EQ(view->addPictures({red, red}, std::nullopt, QStringLiteral("Add pictures")), 2);
    ASSERT_EQ(doc.page().getObjectCount(), 5);
    RecordingMessageService quiet;
    CTavolDoc reference(quiet);
    ASSERT_TRUE(reference.OnNewDocument());
    ASSERT_TRUE(reference.addImage(red));
    const PageRect initial = reference.page().objectAt(0)->m_position;
    for (int k = 0; k < 5; ++k) {
        const PageRect& p = doc.page().objectAt(k)->m_position;
        EXPECT_NEAR(p.left, initial.left + CTavolView::kCascade * k, 1e-9) << "picture " << k;
        EXPECT_NEAR(p.top, initial.top + CTavolView::kCascade * k, 1e-9) << "picture " << k;
        EXPECT_NEAR(p.right - p.left, initial.right - initial.left, 1e-9) << "picture " << k;
    }
    EXPECT_TRUE(messages.shown().empty());
}

// On a screen the document decodes in the background: many files pasted or dropped are placed
// at once, each from its header, and their pictures arrive afterwards, none decoded on the
// window's thread.
TEST_F(Drop, ManyPastedFilesArePlacedAtOnceAndTheirPicturesArriveAfterwards)
{
    doc.setShownPage([](double, double, int& w, int& h) {
        w = 300;
        h = 212;
        return true;
    });
    std::vector<std::string> paths;
    constexpr int kCount = 16;
    for (int i = 0; i < kCount; ++i)
        paths.push_back(writeQuadrantPicture(dir.filePath(QStringLiteral("p%1.jpg").arg(i)).toStdString(), 2000, 1500));
    auto* files = new QMimeData;
    files->setData("text/uri-list", FileUri::uriList(paths));
    QGuiApplication::clipboard()->setMimeData(files);
    ASSERT_TRUE(view->OnCmdMsg(ID_EDIT_PASTE));
    ASSERT_EQ(doc.page().getObjectCount(), kCount);
    const auto imageAt = [&](int i) -> const CDrawableImage& { return static_cast<const CDrawableImage&>(*doc.page().objectAt(i)); };
    for (int i = 0; i < kCount; ++i) {
        // Placed by its true size, its pixels still to come.
        EXPECT_FALSE(imageAt(i).hasPicture()) << i;
        EXPECT_EQ(imageAt(i).trueWidth(), 2000) << i;
        EXPECT_EQ(fileOf(i), paths[size_t(i)]);
    }
    EXPECT_EQ(doc.history().count(), 1);
    view->viewport()->grab(); // the page painted with the pictures still to come
    EXPECT_TRUE(runUntil([&] {
        for (int i = 0; i < doc.page().getObjectCount(); ++i)
            if (!imageAt(i).hasPicture())
                return false;
        return true;
    }));
    EXPECT_TRUE(imageAt(0).reduced()); // held as large as the page shows it
    EXPECT_TRUE(messages.shown().empty());
    QGuiApplication::clipboard()->clear();
}

// However many files cannot be read, one message tells them: a few named, then how many more.
TEST_F(Drop, TenThousandMissingFilesAreToldInOneShortMessage)
{
    std::vector<std::string> paths{red};
    for (int i = 0; i < 10000; ++i)
        paths.push_back(dir.filePath(QStringLiteral("gone%1.jpg").arg(i)).toStdString());
    QMimeData files;
    files.setData("text/uri-list", FileUri::uriList(paths));
    const QPoint at(300, 250);
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_EQ(doc.page().getObjectCount(), 1);
    QApplication::processEvents();
    ASSERT_EQ(messages.texts().size(), 1u);
    const std::string message = messages.texts().front();
    size_t named = 0;
    for (size_t from = message.find("Unable to load image file "); from != std::string::npos;
         from = message.find("Unable to load image file ", from + 1))
        ++named;
    EXPECT_EQ(named, kListedInMessage);
    EXPECT_NE(message.find("Unable to load image file " + paths[1] + "\n"), std::string::npos) << message;
    const std::string more = "\n\nand " + std::to_string(10000 - kListedInMessage) + " more";
    ASSERT_GE(message.size(), more.size());
    EXPECT_EQ(message.substr(message.size() - more.size()), more);
}

TEST(FileNameImagePayload, IsThePathsBytesAndOneZeroByte)
{
    const std::string path = "/photos/\xC3\xA9t\xC3\xA9 2024/IMG 0001.JPG"; // UTF-8 bytes as they are
    const QByteArray payload = encodeFileNameImage(path);
    ASSERT_EQ(payload.size(), qsizetype(path.size() + 1));
    EXPECT_EQ(payload.left(payload.size() - 1).toStdString(), path);
    EXPECT_EQ(payload.back(), '\0');
    EXPECT_EQ(decodeFileNameImage(payload), path);
    EXPECT_EQ(decodeFileNameImage(QByteArray("no zero")), "no zero");
    EXPECT_EQ(decodeFileNameImage(QByteArray()), "");

    std::unique_ptr<QMimeData> data(makeFileNameImageData(path));
    EXPECT_EQ(data->formats(), QStringList{"FileNameImage"});
    EXPECT_EQ(fileNameImagePath(data.get()), path);
    EXPECT_EQ(fileNameImagePath(nullptr), std::nullopt);
}

} // namespace
} // namespace tavol
