/*
 * Tests how the application copes with a composition whose picture files are gone. writeAlbum
 * writes a composition file and only some of its pictures, so the rest are missing on load. Most
 * tests open that file in a CTavolDoc and drive CMissingPicturesDlg through injected file, folder
 * and choice prompts instead of real dialogs. They then check which pictures stay missing, which
 * files were linked and that each relink is one undo step. The last test covers saving over a file
 * that another program changed.
 */
#include "AppFixture.h"

#include "app/MainFrame.h"
#include "app/MissingPicturesDlg.h"
#include "app/PictureChoiceDlg.h"
#include "model/DrawableImage.h"
#include "platform/CommandIds.h"
#include "support/Modal.h"
#include "support/Pictures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QListWidget>
#include <QLabel>
#include <QTreeWidget>

namespace tavol {
namespace {

using testing::AppFixture;
using testing::writeQuadrantPicture;
using testing::writeSolidPicture;

class MissingPictures : public AppFixture {
protected:
    // A composition in album/ of `count` pictures p0.png, p1.png, ... of which those not in
    // `present` are gone.
    QString writeAlbum(int count, const std::vector<int>& present)
    {
        EXPECT_TRUE(QDir(dir.path()).mkpath("album"));
        // The two header lines are written as they stand, followed by the object count that the
        // loader reads before the image lines.
        QByteArray text = "29.7\n21\n" + QByteArray::number(count) + "\n";
        for (int i = 0; i < count; ++i)
            text += "image|p" + QByteArray::number(i) + ".png|1;3;" + QByteArray::number(i) + ";" +
                    QByteArray::number(i + 1) + "|false|0;0;0;0|false|0\n";
        // The z order section lists every index from 0 to count - 1 in order, so stacking follows
        // file order.
        text += "z order\n";
        for (int i = 0; i < count; ++i)
            text += QByteArray::number(i) + "\n";
        // Only indices in `present` get a 20 x 10 picture on disk. Every other image of the album
        // is missing when the file is opened.
        for (int i : present)
            writeQuadrantPicture(path(QString("album/p%1.png").arg(i)).toStdString(), 20, 10);
        QFile file(path("album/page.tavol"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The QFile is closed when `file` leaves scope, which flushes the text before the caller
        // opens the path.
        return file.fileName();
    }
    const CDrawableImage& imageAt(const CTavolDoc& doc, int index)
    {
        // This cast is unchecked, so it relies on `index` naming an image. Every object that
        // writeAlbum writes is one.
        return static_cast<const CDrawableImage&>(*doc.page().objectAt(index));
    }
};

TEST_F(MissingPictures, OpeningTellsOnceNamingTenAndOffersToLook)
{
    // Thirteen pictures with only p0 present leaves p1 to p12 missing. That is twelve, of which
    // the message names ten and counts the other 12 - 10 = 2.
    const QString page = writeAlbum(13, {0});
    CTavolDoc* asked = nullptr;
    ASSERT_TRUE(start());
    app->docTemplate()->setMissingPicturesPrompt([&](CTavolDoc* doc) { asked = doc; });
    // The scripted Yes accepts the offer to look for the pictures, which is what must reach the
    // prompt recorded in `asked`.
    messages.scriptAnswer(MessageAnswer::Yes);
    CTavolDoc* doc = app->OpenDocumentFile(page.toStdString());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->page().getObjectCount(), 13);
    QCoreApplication::processEvents(); // told once the window stands
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown()[0].text;
    EXPECT_EQ(text.rfind("12 pictures of " + page.toStdString() + " were not found:\n", 0), 0u) << text;
    EXPECT_NE(text.find(path("album/p10.png").toStdString()), std::string::npos);
    // The ten named pictures are p1 to p10, so p11 and p12 appear only in the "and 2 more" line.
    EXPECT_EQ(text.find(path("album/p11.png").toStdString()), std::string::npos); // the eleventh on: counted
    EXPECT_NE(text.find("\nand 2 more\n"), std::string::npos) << text;
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(asked, doc);
    frame()->refreshCommandUI();
    // The command stays enabled because the opened document still has missing pictures.
    EXPECT_TRUE(frame()->commandUI(ID_FILE_MISSINGPICTURES).enabled);
}

TEST_F(MissingPictures, LocateRelinksThePictureAndTheOthersOfItsNewFolderInOneStep)
{
    // p1 is present and p0 and p2 are missing. Both missing pictures exist together in moved/.
    const QString page = writeAlbum(3, {1});
    ASSERT_TRUE(QDir(dir.path()).mkpath("moved"));
    for (int i : {0, 2})
        writeQuadrantPicture(path(QString("moved/p%1.png").arg(i)).toStdString(), 20, 10);
    CTavolDoc doc(messages);
    // The document is opened directly, without the app, and keep-missing is set before
    // OnOpenDocument.
    doc.setKeepMissing(true);
    ASSERT_TRUE(doc.OnOpenDocument(page.toStdString()));
    CMissingPicturesDlg dialog(doc);
    ASSERT_EQ(dialog.list()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(0), QStringLiteral("p0.png"));
    // Column 0 holds the bare file name and column 1 holds the full path where the picture last
    // was.
    EXPECT_EQ(dialog.list()->topLevelItem(1)->text(1), path("album/p2.png"));
    QString started;
    dialog.setFilePrompt([&](const QString&, const QString& start) {
        started = start;
        return path("moved/p0.png");
    });
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(0));
    // Only p0 is chosen, yet p2 must be relinked too because it sits in the same new folder. Both
    // relinks form one "Relink pictures" step, so a single undo restores both as missing.
    dialog.locate();
    EXPECT_EQ(started, path("album")); // where it was last
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 0);
    EXPECT_TRUE(doc.missingPictures().empty());
    EXPECT_EQ(doc.history().count(), 1);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Relink pictures"));
    doc.history().undo();
    EXPECT_EQ(doc.missingPictures(), (std::vector<int>{0, 2}));
}

TEST_F(MissingPictures, SearchRunsInTheBackgroundAndAsksWhichFileANameFoundTwiceIs)
{
    // Both pictures are missing. p0 exists only in found/a, while p1 exists in both subfolders.
    const QString page = writeAlbum(2, {});
    for (const char* folder : {"found/a", "found/b"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
    writeQuadrantPicture(path("found/a/p0.png").toStdString(), 20, 10);
    // Neither p1 has p0's size: its folder tells nothing.
    writeQuadrantPicture(path("found/a/p1.png").toStdString(), 30, 15);
    writeQuadrantPicture(path("found/b/p1.png").toStdString(), 40, 20);
    CTavolDoc doc(messages);
    doc.setKeepMissing(true);
    ASSERT_TRUE(doc.OnOpenDocument(page.toStdString()));
    CMissingPicturesDlg dialog(doc);
    dialog.setFolderPrompt([&](const QString&) { return path("found"); });
    QStringList offered;
    dialog.setChoicePrompt([&](const QString& name, const std::vector<PictureFinder::Candidate>& files, bool) {
        for (const PictureFinder::Candidate& file : files)
            offered << QString::fromStdString(file.path);
        EXPECT_EQ(name, QStringLiteral("p1.png"));
        // The last candidate is picked, here found/b/p1.png. That file is 40 pixels wide, as
        // checked below.
        return CMissingPicturesDlg::ChoiceAnswer{int(files.size()) - 1, false};
    });
    dialog.searchFolder();
    // The search runs in the background, so events are pumped until it ends or 30 seconds pass.
    const QDeadlineTimer deadline(30000);
    while (dialog.searching() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_FALSE(dialog.searching());
    EXPECT_EQ(offered, QStringList({path("found/a/p1.png"), path("found/b/p1.png")}));
    EXPECT_TRUE(doc.missingPictures().empty());
    EXPECT_EQ(imageAt(doc, 1).trueWidth(), 40); // the file chosen
    EXPECT_EQ(doc.history().count(), 1);
    EXPECT_TRUE(dialog.status()->text().contains(QStringLiteral("2 of 2 missing pictures found")))
        << dialog.status()->text().toStdString();
}

TEST_F(MissingPictures, AFolderFoundTwiceIsOneQuestionShowingEachFilesThumbnailSizeAndDate)
{
    // All four pictures exist in both backup (red) and moved (blue), so each name is found twice
    // in the same pair of folders.
    const QString page = writeAlbum(4, {});
    for (const char* folder : {"found/backup", "found/moved"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
    for (int i = 0; i < 4; ++i) {
        writeSolidPicture(path(QString("found/backup/p%1.png").arg(i)).toStdString(), 20, 10, testing::kRed);
        writeSolidPicture(path(QString("found/moved/p%1.png").arg(i)).toStdString(), 20, 10, testing::kBlue);
    }
    CTavolDoc doc(messages);
    doc.setKeepMissing(true);
    ASSERT_TRUE(doc.OnOpenDocument(page.toStdString()));
    CMissingPicturesDlg dialog(doc); // asking with its own dialog
    dialog.setFolderPrompt([&](const QString&) { return path("found"); });
    int asked = 0;
    QStringList rows;
    QRgb thumbnail = 0;
    bool offered = false;
    // Any other modal is closed but still counted, so a stray dialog makes the single-question
    // check fail.
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        auto* choice = qobject_cast<CPictureChoiceDlg*>(modal);
        ++asked;
        if (!choice) {
            modal->close();
            return;
        }
        for (int r = 0; r < choice->list()->count(); ++r)
            rows << choice->list()->item(r)->text();
        // Row 1 is the moved (blue) file, since rows list backup first. Its thumbnail pixel must
        // therefore be blue.
        const QIcon icon = choice->list()->item(1)->icon();
        thumbnail = icon.pixmap(CPictureChoiceDlg::kThumbnailSide).toImage().pixel(2, 2);
        offered = choice->wholeFolder() != nullptr;
        choice->list()->setCurrentRow(1);
        // Checking wholeFolder applies the chosen folder to all four pictures, which is why only
        // one question is expected.
        if (choice->wholeFolder())
            choice->wholeFolder()->setChecked(true);
        choice->accept();
    };
    testing::answerNextModal(answer);
    dialog.searchFolder();
    const QDeadlineTimer deadline(30000);
    // The loop also waits for the question, because the search can end before the modal has been
    // answered.
    while ((dialog.searching() || asked == 0) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_FALSE(dialog.searching());
    EXPECT_EQ(asked, 1); // one question for the four
    EXPECT_TRUE(offered);
    const QString when = QFileInfo(path("found/moved/p0.png")).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    EXPECT_EQ(rows, QStringList({path("found/backup/p0.png") + "\n20 x 10 pixels, " +
                                     QFileInfo(path("found/backup/p0.png")).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                                 path("found/moved/p0.png") + "\n20 x 10 pixels, " + when}));
    EXPECT_EQ(thumbnail & 0xffffff, 0x0000ffu); // the blue picture's own thumbnail
    EXPECT_TRUE(doc.missingPictures().empty());
    // Canonical paths are compared so that different spellings of the same file still match.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QFileInfo(QString::fromStdString(imageAt(doc, i).location())).canonicalFilePath(),
                  QFileInfo(path(QString("found/moved/p%1.png").arg(i))).canonicalFilePath())
            << i;
    EXPECT_EQ(doc.history().count(), 1);
}

TEST_F(MissingPictures, ASaveOverAFileChangedElsewhereAsksFirst)
{
    // The page opens from a file with one picture. The test then replaces that file on disk with
    // an empty composition.
    const QString page = writeComposition("page.tavol", {0x0000ff});
    ASSERT_TRUE(start({page}));
    CTavolDoc* doc = frame()->activeDocument();
    ASSERT_NE(doc, nullptr);
    auto changeElsewhere = [&](const QByteArray& text) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    auto contents = [&] {
        QFile file(page);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray theirs = "29.7\n21\n0\nz order\n";
    changeElsewhere(theirs);
    QStringList proposed;
    app->docTemplate()->setSavePathPrompt([&](const QString& name) {
        proposed << name;
        return path("mine.tavol");
    });

    // Answering No must leave the other program's contents untouched.
    messages.scriptAnswer(MessageAnswer::No);
    frame()->routeCommand(ID_FILE_SAVE);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              page.toStdString() + " has been changed by another program since it was opened. Replace it?");
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::YesNoSaveAs);
    EXPECT_EQ(contents(), theirs);

    // Save As asks for a path once, writes mine.tavol and moves the document there, still leaving
    // the changed file alone.
    messages.scriptAnswer(MessageAnswer::SaveAs);
    frame()->routeCommand(ID_FILE_SAVE);
    EXPECT_EQ(proposed.size(), 1);
    EXPECT_EQ(contents(), theirs);
    EXPECT_TRUE(QFile::exists(path("mine.tavol")));
    EXPECT_EQ(doc->GetPathName(), path("mine.tavol").toStdString());

    // Saved by us since: saving again asks nothing.
    messages.clear();
    // The document's file is now one this program wrote, so saving again raises no question.
    frame()->routeCommand(ID_FILE_SAVE);
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
} // namespace tavol
