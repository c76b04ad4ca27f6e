// What the desktop sees of the program: its icon, the name that ties its windows to the menu
// entry, and what happens to a file handed over by "Open With".
#include "AppFixture.h"

#include "app/CommandLine.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "browser/ThumbBar.h"
#include "browser/ThumbWnd.h"
#include "layout/Layouts.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/FileUri.h"
#include "support/CliRun.h"
#include "support/Modal.h"
#include "support/Pdf.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPrintDialog>
#include <cmath>
#include <functional>
#include <numeric>
#include <ostream>
#include <set>
#include <sys/stat.h>

namespace tavol {
namespace {

using testing::AppFixture;

class DesktopEntry : public AppFixture {
protected:
    std::vector<CTavolDoc*> documents() const { return app->docTemplate()->documents(); }
    std::string stripFolder() const { return frame()->panes().thumbnailPane()->strip()->currentFolder(); }
    std::string firstMessage() const { return messages.texts().empty() ? std::string() : messages.texts().front(); }
};

// Photos named IMG_1.jpg ... IMG_count.jpg in folder (made when missing), landscape and portrait in turn, in the
// order their names come (not the natural one: IMG_10 before IMG_2).
std::vector<std::string> writePhotos(const std::string& folder, int count)
{
    ::mkdir(folder.c_str(), 0700);
    std::vector<std::string> paths;
    for (int k = 1; k <= count; ++k) {
        const std::string photo = folder + "/IMG_" + std::to_string(k) + ".jpg";
        testing::writeQuadrantPicture(photo, k % 2 ? 60 : 40, k % 2 ? 40 : 60);
        paths.push_back(photo);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> fileNamesOf(const Page& page)
{
    std::vector<std::string> names;
    for (int i = 0; i < page.getObjectCount(); ++i)
        names.push_back(static_cast<const CDrawableImage*>(page.objectAt(i))->m_file_name);
    return names;
}

// How the file manager names a photo it hands over: %F passes paths, %U file:// URIs.
struct Passing {
    const char* what;
    std::function<std::string(const std::string& path)> argument;
};

void PrintTo(const Passing& passing, std::ostream* os)
{
    *os << passing.what;
}

class OpenWith : public DesktopEntry, public ::testing::WithParamInterface<Passing> {};

// Twelve photos chosen in the file manager become one page of them, laid out as the Grid
// arrangement lays them out, with the strip on their folder, whose name is not UTF-8.
TEST_P(OpenWith, TwelvePhotosMakeOneCompositionArrangedAsAGrid)
{
    const testing::TemporaryFolder temp;
    const std::string folder = temp.path() + "/Holiday 2024 \xe9 #1";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::vector<std::string> photos = writePhotos(folder, 12);
    std::vector<std::string> arguments;
    for (const std::string& photo : photos)
        arguments.push_back(GetParam().argument(photo));

    ASSERT_TRUE(startWithBytes(arguments)) << firstMessage();
    EXPECT_TRUE(messages.shown().empty()) << firstMessage();
    ASSERT_EQ(documents().size(), 1u);
    CTavolDoc& doc = *documents()[0];
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(fileNamesOf(doc.page()), photos);
    EXPECT_TRUE(doc.getChanged());
    EXPECT_EQ(stripFolder(), folder);

    std::vector<int> all(photos.size());
    std::iota(all.begin(), all.end(), 0);
    const layout::Result grid =
        layout::gridPages(layoutItems(doc, all), doc.getPaperWidth(), doc.getPaperHeight(), layout::GridOptions{});
    ASSERT_TRUE(grid.ok);
    ASSERT_EQ(grid.placements.size(), photos.size());
    std::set<double> rows;
    for (size_t i = 0; i < photos.size(); ++i) {
        const PageRect& at = doc.page().objectAt(int(i))->m_position;
        const PageRect& expected = grid.placements[i].rect;
        EXPECT_NEAR(at.left, expected.left, 1e-9) << i;
        EXPECT_NEAR(at.top, expected.top, 1e-9) << i;
        EXPECT_NEAR(at.right, expected.right, 1e-9) << i;
        EXPECT_NEAR(at.bottom, expected.bottom, 1e-9) << i;
        rows.insert(std::round(expected.top * 1000));
    }
    EXPECT_GE(rows.size(), 2u); // a grid, not a row of twelve
}

INSTANTIATE_TEST_SUITE_P(
    FileManager, OpenWith,
    ::testing::ValuesIn(std::vector<Passing>{
        {"paths", [](const std::string& path) { return path; }},
        {"file URIs", [](const std::string& path) { return FileUri::fromPath(path); }},
        {"localhost URIs",
         [](const std::string& path) { return "file://localhost" + FileUri::fromPath(path).substr(7); }},
    }));

// "New contact sheet" lays the photos out exactly as `tavol-cli new --layout contact` does: in
// the natural order of their names, twenty a page, flowing over as many pages as they need.
TEST_F(DesktopEntry, NewContactSheetIsTheCommandLinesContactSheet)
{
    const std::vector<std::string> photos = writePhotos(path("shoot").toStdString(), 25);
    QStringList arguments{QString::fromLatin1(CommandLine::kContactSheetOption)};
    QStringList cliArguments{"new", "-o", path("cli.tavol"), "--layout", "contact"};
    for (const std::string& photo : photos) {
        arguments << QString::fromStdString(FileUri::fromPath(photo));
        cliArguments << QString::fromStdString(photo);
    }
    const testing::CliRun cli = testing::runCli(QStringLiteral(TAVOL_CLI), cliArguments);
    ASSERT_EQ(cli.exitCode, 0) << cli.err.constData();
    RecordingMessageService quiet;
    CTavolDoc written(quiet);
    written.setHeadersOnly(true);
    ASSERT_TRUE(written.OnOpenDocument(path("cli.tavol").toStdString()));

    ASSERT_TRUE(start(arguments)) << firstMessage();
    ASSERT_EQ(documents().size(), 1u);
    CTavolDoc& doc = *documents()[0];
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.currentPage(), 0);
    EXPECT_EQ(doc.pageAt(0).getObjectCount(), 20);
    EXPECT_EQ(doc.pageAt(1).getObjectCount(), 5);
    EXPECT_EQ(fileNamesOf(doc.pageAt(0)).front(), path("shoot/IMG_1.jpg").toStdString());
    EXPECT_EQ(fileNamesOf(doc.pageAt(0))[1], path("shoot/IMG_2.jpg").toStdString());
    ASSERT_EQ(written.pageCount(), doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p) {
        // The file names a picture by its path from the composition's folder.
        std::vector<std::string> fromCli;
        for (const std::string& name : fileNamesOf(written.pageAt(p)))
            fromCli.push_back(path(QString::fromStdString(name)).toStdString());
        ASSERT_EQ(fileNamesOf(doc.pageAt(p)), fromCli) << p;
        // The file keeps six significant digits of a centimetre.
        for (int i = 0; i < doc.pageAt(p).getObjectCount(); ++i) {
            const PageRect& at = doc.pageAt(p).objectAt(i)->m_position;
            const PageRect& cliAt = written.pageAt(p).objectAt(i)->m_position;
            EXPECT_NEAR(at.left, cliAt.left, 1e-4) << p << ":" << i;
            EXPECT_NEAR(at.top, cliAt.top, 1e-4) << p << ":" << i;
            EXPECT_NEAR(at.right, cliAt.right, 1e-4) << p << ":" << i;
            EXPECT_NEAR(at.bottom, cliAt.bottom, 1e-4) << p << ":" << i;
        }
    }
    EXPECT_EQ(stripFolder(), path("shoot").toStdString());
}

// "Print photos" lays the photos out as 10 x 15 cm prints and asks where to print them.
TEST_F(DesktopEntry, PrintPhotosLaysOutPrintsThenAsksToPrintThem)
{
    const std::vector<std::string> photos = writePhotos(path("prints").toStdString(), 3);
    const QString pdf = path("prints.pdf");
    int asked = 0;
    testing::answerPrintDialog(pdf, [&](QPrintDialog*) { ++asked; });
    // The test's photos are tiny: printed as 10 x 15 cm prints they are named as soft, and the
    // user goes on.
    messages.scriptAnswer(MessageAnswer::Yes);
    QStringList arguments{QString::fromLatin1(CommandLine::kPrintPhotosOption)};
    for (const std::string& photo : photos)
        arguments << QString::fromStdString(photo);
    ASSERT_TRUE(start(arguments)) << firstMessage();
    ASSERT_EQ(documents().size(), 1u);
    const CTavolDoc& doc = *documents()[0];
    // Two prints fit on the landscape A4 page; the third flows onto a page of its own.
    ASSERT_EQ(doc.pageCount(), 2);
    int prints = 0;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (int i = 0; i < doc.pageAt(p).getObjectCount(); ++i, ++prints) {
            const PageRect& at = doc.pageAt(p).objectAt(i)->m_position;
            const double w = at.right - at.left, h = at.bottom - at.top;
            EXPECT_NEAR(std::max(w, h), 15, 0.01) << p << ":" << i;
            EXPECT_NEAR(std::min(w, h), 10, 0.01) << p << ":" << i;
        }
    EXPECT_EQ(prints, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1 && QFile::exists(pdf); }, 30000));
    EXPECT_EQ(testing::readPdf(pdf).pages, 2);
    // Nothing else was told.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"IMG_1.jpg prints at 10 ppi and may look soft.\n"
                                                         "IMG_2.jpg prints at 10 ppi and may look soft.\n"
                                                         "IMG_3.jpg prints at 10 ppi and may look soft.\n\n"
                                                         "Print anyway?"});
}

// Compositions among the files open as compositions; the photos still make one of their own, and
// what cannot be opened is told in one message while the rest is kept.
TEST_F(DesktopEntry, CompositionsAmongThePhotosOpenAsCompositionsAndFailuresAreToldOnce)
{
    const QString composition = writeComposition("album.tavol", {testing::kRed});
    const std::vector<std::string> photos = writePhotos(path("mixed").toStdString(), 2);
    const QString broken = path("mixed/broken.jpg");
    ASSERT_TRUE(testing::writeFile(broken.toStdString(), "not a picture at all"));
    ASSERT_TRUE(start({QString::fromStdString(photos[0]), composition, broken, QStringLiteral("sftp://server/x.jpg"),
                       QString::fromStdString(FileUri::fromPath(photos[1]))}));
    ASSERT_EQ(documents().size(), 2u);
    EXPECT_EQ(documents()[0]->GetPathName(), composition.toStdString());
    const CTavolDoc& made = *documents()[1];
    EXPECT_EQ(fileNamesOf(made.page()), photos);
    EXPECT_EQ(frame()->activeDocument(), &made);
    ASSERT_EQ(messages.texts().size(), 1u);
    const std::string text = messages.texts()[0];
    EXPECT_NE(text.find("Unable to load image file " + broken.toStdString()), std::string::npos) << text;
    EXPECT_NE(text.find("sftp://server/x.jpg"), std::string::npos) << text;
    EXPECT_EQ(stripFolder(), path("mixed").toStdString());
}

TEST_F(DesktopEntry, WindowsCarryTheProgramsIconAndTheEntrysName)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.example.tavol"));
    // Drawn from the icon the menu entry uses: a sheet of paper, mostly opaque at 48 pixels.
    const QImage icon = app->mainFrame()->windowIcon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull()) << "no icon: is Qt's SVG icon engine (libqt6svg6) installed?";
    ASSERT_EQ(icon.size(), QSize(48, 48));
    int opaque = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            opaque += qAlpha(icon.pixel(x, y)) > 200;
    EXPECT_GT(opaque, 48 * 48 * 2 / 5);
    // The paper is white below the first photograph, the sky of that photograph blue.
    EXPECT_TRUE(testing::near(icon.pixel(15, 34) & 0xffffff, 0xffffff, 30)) << std::hex << icon.pixel(15, 34);
    EXPECT_GT(qBlue(icon.pixel(12, 14)), qRed(icon.pixel(12, 14)) + 60) << std::hex << icon.pixel(12, 14);
}

TEST_F(DesktopEntry, APictureOnTheCommandLineStartsANewCompositionHoldingIt)
{
    struct Case {
        const char* name;
        const char* file;
    };
    for (const Case& c : {Case{"a JPEG by its extension", "photo.jpg"}, Case{"a PNG by its content only", "scan"}}) {
        SCOPED_TRACE(c.name);
        const QString photo = path(c.file);
        if (QString(c.file).endsWith(".jpg")) {
            testing::writeQuadrantPicture(photo.toStdString(), 40, 20);
        } else {
            testing::writeQuadrantPicture(path("scan.png").toStdString(), 40, 20);
            ASSERT_TRUE(QFile::rename(path("scan.png"), photo));
        }
        ASSERT_TRUE(start({photo})) << (messages.texts().empty() ? "" : messages.texts().front());
        ASSERT_EQ(documents().size(), 1u);
        CTavolDoc* doc = documents()[0];
        EXPECT_EQ(doc->GetTitle(), "Ombrelay1");
        EXPECT_TRUE(doc->GetPathName().empty());
        ASSERT_EQ(doc->page().getObjectCount(), 1);
        EXPECT_EQ(static_cast<CDrawableImage*>(doc->page().objectAt(0))->m_file_name, photo.toStdString());
        // Not saved yet: closing asks.
        EXPECT_TRUE(doc->getChanged());
        EXPECT_TRUE(messages.shown().empty());
        stop();
    }
}

TEST_F(DesktopEntry, APictureThatCannotBeReadEndsStartUpAfterItsMessage)
{
    const QString broken = path("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();

    EXPECT_FALSE(start({broken}));
    ASSERT_EQ(messages.texts().size(), 1u);
    const std::string text = messages.texts()[0];
    EXPECT_EQ(text.substr(0, text.find('\n')), "Unable to load image file " + broken.toStdString());
}

} // namespace
} // namespace tavol
