// tavol-cli new --layout: a folder of pictures arranged in one command, as a script runs it.
#include "model/PictureLoader.h"
#include "support/CliRun.h"
#include "support/Pictures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

CliRun cli(const QStringList& args, const QString& workingDir)
{
    return runCli(QStringLiteral(TAVOL_CLI), args, workingDir, 60000);
}

QByteArray readAll(const QString& path)
{
    return QByteArray::fromStdString(readFile(path.toStdString()));
}

// A folder with three photos: two lying (3:2), one upright (2:3).
class CliLayout : public ::testing::Test {
protected:
    // Writes a.png and c.png at 150 x 100 pixels (3:2) and b.png at 100 x 150 (2:3). The expected
    // crops, cell fits and quarter turns in the tests below all rest on these sizes.
    void SetUp() override
    {
        writeQuadrantPicture(path("a.png"), 150, 100);
        writeQuadrantPicture(path("b.png"), 100, 150);
        writeQuadrantPicture(path("c.png"), 150, 100);
    }
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    // The composition every test writes and reads back with info. CliLayoutRefused checks that it
    // is never created.
    QString out() const { return m_dir.filePath("page.tavol"); }
    // new -o page.tavol with these options and the three pictures.
    CliRun arrange(const QStringList& options) const
    {
        // The pictures come last, as bare names that resolve inside m_dir because cli runs there.
        // Their order a, b, c is the order the tests expect to find on the pages.
        return cli(QStringList{"new", "-o", out()} + options + QStringList{"a.png", "b.png", "c.png"}, m_dir.path());
    }
    // Runs info on the written composition and returns its top-level objects array. A failed info
    // run records a nonfatal failure, and its output then parses to an empty array, so the size
    // checks that follow fail too.
    QJsonArray objects() const
    {
        const CliRun run = cli({"info", out()}, m_dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out).object()["objects"].toArray();
    }
    // Like objects, but returns the pages array; each entry carries that page's own objects array.
    QJsonArray pages() const
    {
        const CliRun run = cli({"info", out()}, m_dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out).object()["pages"].toArray();
    }
    // The pictures' file names, page by page.
    std::vector<QStringList> namesOnPages() const
    {
        // One QStringList is added per page, even for a page with no objects, so the vector's size
        // is the page count.
        std::vector<QStringList> names;
        for (const QJsonValue& page : pages()) {
            names.emplace_back();
            for (const QJsonValue& object : page.toObject()["objects"].toArray())
                names.back() << object.toObject()["file"].toString().section('/', -1);
        }
        return names;
    }
    // Gives to minus from of the object's position rectangle: the width with left and right, the
    // height with top and bottom, in centimetres as the tests' worked numbers use them.
    static double side(const QJsonObject& object, const char* from, const char* to)
    {
        const QJsonObject p = object["position"].toObject();
        return p[to].toDouble() - p[from].toDouble();
    }

    // Created afresh for each test and removed with the fixture, so every test starts from a
    // folder holding only the pictures SetUp wrote.
    QTemporaryDir m_dir;
};

TEST_F(CliLayout, AGridOfTwoColumnsOnA4Portrait)
{
    // Two columns for three pictures give two rows, with a and b in the first row and c alone in
    // the second.
    const CliRun run = arrange({"--paper", "A4-portrait", "--layout", "grid", "--cols", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray all = objects();
    ASSERT_EQ(all.size(), 3);
    // Cells of (19 - 0.5) / 2 = 9.25 cm across and (27.7 - 0.5) / 2 = 13.6 cm down.
    const QJsonObject a = all[0].toObject(), b = all[1].toObject(), c = all[2].toObject();
    // a is 3:2, so it is limited by the cell width. It is 9.25 cm wide and 9.25 / 1.5 = 6.17 cm
    // tall, well under the 13.6 cm cell height.
    EXPECT_NEAR(side(a, "left", "right"), 9.25, 1e-4);
    EXPECT_NEAR(side(a, "top", "bottom"), 9.25 / 1.5, 1e-4);
    // b is 2:3, and at 9.25 cm wide it would be 13.875 cm tall, which exceeds 13.6. Its height is
    // therefore the limit, and it gets exactly 13.6 cm.
    EXPECT_NEAR(side(b, "top", "bottom"), 13.6, 1e-4);
    // A4 portrait is 21 cm wide, and the 19 cm of cells leave 1 cm on each side, so the first
    // column starts at 1.
    EXPECT_NEAR(a["position"].toObject()["left"].toDouble(), 1, 1e-4);
    EXPECT_NEAR(c["position"].toObject()["left"].toDouble(), 1, 1e-4); // the next row
    // c's top lies past the first row's top (1) plus one cell height (13.6), which shows that c
    // starts a new row.
    EXPECT_GT(c["position"].toObject()["top"].toDouble(), 1 + 13.6);
    // Without --fill, a picture is fitted inside its cell and keeps all its pixels.
    EXPECT_FALSE(a["cropped"].toBool());
}

TEST_F(CliLayout, AGridFillingItsCellsCropsCentrally)
{
    // No --paper here, so the paper is 29.7 x 21 cm. A 0.5 cm margin leaves 28.7 x 20 cm, and with
    // no gap that space splits into three cells.
    const CliRun run = arrange({"--layout", "grid", "--rows", "1", "--fill", "--margin", "0.5", "--gap", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray all = objects();
    ASSERT_EQ(all.size(), 3);
    // One row of three cells, 28.7 / 3 cm across and 20 cm down, each filled.
    for (const QJsonValue& value : all) {
        const QJsonObject o = value.toObject();
        EXPECT_NEAR(side(o, "left", "right"), 28.7 / 3, 1e-4);
        EXPECT_NEAR(side(o, "top", "bottom"), 20, 1e-4);
        EXPECT_TRUE(o["cropped"].toBool());
    }
    // The lying picture keeps its whole height and loses its sides evenly.
    const QJsonObject crop = all[0].toObject()["crop"].toObject();
    EXPECT_EQ(crop["top"].toInt(), 0);
    EXPECT_EQ(crop["bottom"].toInt(), 100);
    // The crop is counted in source pixels. A full height of 100 pixels at the cell's 9.567 : 20
    // ratio keeps 100 * 9.567 / 20 = 47.8, so 48 pixels across.
    EXPECT_EQ(crop["right"].toInt() - crop["left"].toInt(), std::lround(100 * 28.7 / 3 / 20));
    // The left and right offcuts, about 51 pixels each of the 150, may differ by one pixel from
    // rounding.
    EXPECT_LE(std::abs(crop["left"].toInt() - (150 - crop["right"].toInt())), 1);
}

TEST_F(CliLayout, PhotoSizeTurnsWhatFitsBetterAndPutsTheRestOnAFurtherPage)
{
    // Upright prints of 10 x 15 on A4 landscape: two fit a page, the third goes on a second one.
    const CliRun run = arrange({"--layout", "photo-size", "--size", "15x10"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // An empty stderr means the overflow onto a second page is not reported as a warning.
    EXPECT_EQ(run.err, "");
    const QJsonArray all = pages();
    ASSERT_EQ(all.size(), 2);
    const QJsonArray first = all[0].toObject()["objects"].toArray(), second = all[1].toObject()["objects"].toArray();
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(second.size(), 1);
    // The top-level objects array equals the first page's objects, so a caller that reads only
    // objects still sees page one.
    EXPECT_EQ(objects(), first) << "the first page where a one-page script reads it";
    const QJsonObject a = first[0].toObject(), b = first[1].toObject(), c = second[0].toObject();
    // a is 3:2 and must be turned one quarter to fill an upright print; b is already 2:3 and needs
    // no turn.
    EXPECT_EQ(a["quarter_turns"].toInt(), 1); // the lying photo turned into the upright print
    EXPECT_EQ(b["quarter_turns"].toInt(), 0);
    EXPECT_EQ(c["quarter_turns"].toInt(), 1);
    EXPECT_TRUE(c["file"].toString().endsWith("c.png"));
    for (const QJsonObject& print : {a, b, c}) {
        EXPECT_NEAR(side(print, "left", "right"), 10, 1e-4);
        EXPECT_NEAR(side(print, "top", "bottom"), 15, 1e-4);
    }
    // The lone print of the last page stands where the first print of the first page does.
    EXPECT_NEAR(c["position"].toObject()["left"].toDouble(), a["position"].toObject()["left"].toDouble(), 1e-9);
}

TEST_F(CliLayout, TheSameSeedWritesTheSameCollage)
{
    // --seed is given twice with the same value and the same pictures. The output is then compared
    // as raw bytes, so any difference in the saved text counts.
    ASSERT_EQ(arrange({"--paper", "A3", "--layout", "collage", "--seed", "5"}).exitCode, 0);
    const QByteArray first = readAll(out());
    ASSERT_FALSE(first.isEmpty());
    ASSERT_EQ(arrange({"--paper", "A3", "--layout", "collage", "--seed", "5"}).exitCode, 0);
    EXPECT_EQ(readAll(out()), first);
    bool another = false;
    // Only one of these four seeds has to give different bytes. Two seeds may still happen to
    // produce the same arrangement.
    for (const char* seed : {"6", "7", "8", "9"}) {
        ASSERT_EQ(arrange({"--paper", "A3", "--layout", "collage", "--seed", seed}).exitCode, 0);
        another = another || readAll(out()) != first;
    }
    EXPECT_TRUE(another);
    // The last run's objects show that a collage places whole pictures and never crops them.
    for (const QJsonValue& value : objects())
        EXPECT_FALSE(value.toObject()["cropped"].toBool());
}

// One refused invocation. options goes before the three pictures; exitCode is the expected status;
// message needs only to occur somewhere in stderr.
struct BadLayout {
    const char* name;
    QStringList options;
    int exitCode;
    const char* message;
};

// Lets gtest show each parameter by its name in test output instead of a byte dump.
void PrintTo(const BadLayout& c, std::ostream* os)
{
    *os << c.name;
}

// Inherits CliLayout so that the three pictures exist and arrange can pass them.
class CliLayoutRefused : public CliLayout, public ::testing::WithParamInterface<BadLayout> {};

TEST_P(CliLayoutRefused, NothingWrittenAndWhy)
{
    const CliRun run = arrange(GetParam().options);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_NE(run.err.indexOf(GetParam().message), -1) << run.err.toStdString();
    // A refused run must not leave a composition behind, not even an empty or partial one.
    EXPECT_FALSE(QFile::exists(out()));
}

// Status 2 marks options that are malformed or used with the wrong layout. Status 1 marks
// well-formed options that cannot be met on the given paper with these pictures. Messages match as
// substrings, so "--cols takes a whole number" also covers a value too large for any count.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliLayoutRefused,
    ::testing::ValuesIn(std::vector<BadLayout>{
        {"unknown layout", {"--layout", "mosaic"}, 2, "--layout takes grid, photo-size, collage or contact"},
        {"no rows", {"--layout", "grid", "--rows", "0"}, 2, "--rows takes a whole number from 1 up"},
        {"rows in words", {"--layout", "grid", "--rows", "two"}, 2, "--rows takes a whole number from 1 up"},
        {"negative columns", {"--layout", "grid", "--cols", "-1"}, 2, "--cols takes a whole number from 1 up"},
        {"columns beyond any count", {"--layout", "grid", "--cols", "99999999999"}, 2, "--cols takes a whole number"},
        {"negative margin", {"--layout", "collage", "--margin", "-1"}, 2, "--margin takes centimetres from 0 up"},
        {"gap not a number", {"--layout", "collage", "--gap", "1cm"}, 2, "--gap takes centimetres from 0 up"},
        {"size of one side", {"--layout", "photo-size", "--size", "10"}, 2, "--size takes WIDTHxHEIGHT"},
        {"size of nothing", {"--layout", "photo-size", "--size", "0x15"}, 2, "--size takes WIDTHxHEIGHT"},
        {"negative seed", {"--layout", "collage", "--seed", "-1"}, 2, "--seed takes a whole number from 0 to 4294967295"},
        {"seed too large", {"--layout", "collage", "--seed", "4294967296"}, 2, "--seed takes a whole number"},
        {"rows of a collage", {"--layout", "collage", "--rows", "2"}, 2, "--rows goes with --layout grid"},
        {"fill of a sheet of prints", {"--layout", "photo-size", "--fill"}, 2, "--fill goes with --layout grid"},
        {"seed of a grid", {"--layout", "grid", "--seed", "1"}, 2, "--seed goes with --layout collage"},
        {"size of a grid", {"--layout", "grid", "--size", "9x13"}, 2, "--size goes with --layout photo-size"},
        {"fill without a layout", {"--fill"}, 2, "--fill goes with --layout"},
        {"margin without a layout", {"--margin", "2"}, 2, "--margin goes with --layout"},
        {"layout with an empty value", {"--layout", ""}, 2, "option --layout needs a value"},
        {"no pictures a page", {"--layout", "grid", "--per-page", "0"}, 2, "--per-page takes a whole number from 1 up"},
        {"pictures a page of prints", {"--layout", "photo-size", "--per-page", "2"}, 2,
         "--per-page goes with --layout grid, collage or contact"},
        {"order of a grid", {"--layout", "grid", "--order", "date"}, 2, "--order goes with --layout contact"},
        {"order by size", {"--layout", "contact", "--order", "size"}, 2, "--order takes name or date"},
        {"a page larger than its grid", {"--layout", "grid", "--rows", "1", "--cols", "2", "--per-page", "3"}, 1,
         "A grid of 1 row and 2 columns has room for 2 pictures, not 3."},
        {"a margin eating the paper", {"--paper", "10x15", "--layout", "collage", "--margin", "5"}, 1,
         "The margin leaves no room on the paper."},
        {"a print larger than the paper", {"--paper", "A6", "--layout", "photo-size", "--size", "13x18"}, 1,
         "A print of 13 × 18 cm does not fit on this paper within the margin."},
        {"too many for the paper", {"--paper", "3x3", "--layout", "grid"}, 1,
         "3 pictures do not fit on this paper at a readable size"},
    }));

TEST_F(CliLayout, AGridGivenRowsAndColumnsFlowsOverPages)
{
    // One row of two columns holds two pictures per page, so the third picture flows onto a second
    // page.
    ASSERT_EQ(arrange({"--layout", "grid", "--rows", "1", "--cols", "2"}).exitCode, 0);
    EXPECT_EQ(namesOnPages(), (std::vector<QStringList>{{"a.png", "b.png"}, {"c.png"}}));
}

TEST_F(CliLayout, ACollageOfTwoAPageIsBalanced)
{
    // A limit of two per page splits the three pictures the same way as the grid above.
    ASSERT_EQ(arrange({"--layout", "collage", "--per-page", "2"}).exitCode, 0);
    EXPECT_EQ(namesOnPages(), (std::vector<QStringList>{{"a.png", "b.png"}, {"c.png"}}));
}

// A folder of photos named as a camera names them, given in the shell's order, not the reader's.
class ContactSheet : public CliLayout {
protected:
    void SetUp() override
    {
        // All five are written at 30 x 20 pixels; only their names and file times differ.
        for (const char* name : {"IMG_10.png", "IMG_2.png", "IMG_1.png", "IMG_9.png", "IMG_100.png"})
            writeQuadrantPicture(path(name), 30, 20);
        // Taken in another order than their names say.
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        int minute = 0;
        for (const char* name : {"IMG_9.png", "IMG_100.png", "IMG_1.png", "IMG_10.png", "IMG_2.png"}) {
            QFile file(QString::fromStdString(path(name)));
            // The file is opened because QFile::setFileTime acts on an open file; ReadWrite leaves
            // the picture's bytes untouched.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // minute++ gives 0 through 4, so IMG_9 is the oldest and IMG_2 the newest, one minute
            // apart each.
            ASSERT_TRUE(file.setFileTime(start.addSecs(60 * minute++), QFileDevice::FileModificationTime));
        }
    }
    CliRun contact(const QStringList& options) const
    {
        // The shell order IMG_10, IMG_2, IMG_1, IMG_9, IMG_100 matches neither the natural order
        // nor the date order, so each test sees its own ordering take effect.
        return cli(QStringList{"new", "-o", out(), "--layout", "contact"} + options +
                       QStringList{"IMG_10.png", "IMG_2.png", "IMG_1.png", "IMG_9.png", "IMG_100.png"},
                   m_dir.path());
    }
};

TEST_F(ContactSheet, PicturesInNaturalOrderOverAsManyPagesAsNeeded)
{
    const CliRun run = contact({"--per-page", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // In natural order the number inside each name is compared as a number, giving 1, 2, 9, 10,
    // 100 rather than the character order 1, 10, 100, 2, 9.
    EXPECT_EQ(namesOnPages(), (std::vector<QStringList>{{"IMG_1.png", "IMG_2.png"},
                                                        {"IMG_9.png", "IMG_10.png"},
                                                        {"IMG_100.png"}}));
}

TEST_F(ContactSheet, ByDateTakenTheOldestFirst)
{
    // With a 2 x 2 grid, four pictures fit per page, ordered by the file times SetUp set, so the
    // newest, IMG_2, ends up alone on page two.
    const CliRun run = contact({"--order", "date", "--rows", "2", "--cols", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(namesOnPages(), (std::vector<QStringList>{{"IMG_9.png", "IMG_100.png", "IMG_1.png", "IMG_10.png"},
                                                        {"IMG_2.png"}}));
}

TEST(ContactSheetByDate, TheDateAPhotoWasTakenComesBeforeItsFilesTime)
{
    QTemporaryDir dir;
    // Copied from a card in the wrong order: the files' times say nothing of when each was taken.
    writeDatedJpeg(dir.filePath("late.jpg").toStdString(), 30, 20, "2020:07:01 12:00:00");
    writeDatedJpeg(dir.filePath("early.jpg").toStdString(), 30, 20, "2010:07:01 12:00:00");
    writeQuadrantPicture(dir.filePath("undated.png").toStdString(), 30, 20);
    // File times start in 2015 and follow the order late, early, undated, one minute apart. By
    // file time alone, late.jpg would therefore come first.
    const QDateTime start(QDate(2015, 1, 1), QTime(12, 0));
    int minute = 0;
    for (const char* name : {"late.jpg", "early.jpg", "undated.png"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(start.addSecs(60 * minute++), QFileDevice::FileModificationTime));
    }
    // dateTaken returns the stored date string as written, and an empty string for a picture that
    // has none.
    EXPECT_EQ(PictureLoader::dateTaken(dir.filePath("late.jpg").toStdString()), "2020:07:01 12:00:00");
    EXPECT_EQ(PictureLoader::dateTaken(dir.filePath("undated.png").toStdString()), "");
    // The expected order is early (2010), then undated (its 2015 file time), then late (2020). The
    // undated picture falls back on its file time, which lies between the two taken dates.
    const CliRun run = cli({"new", "-o", dir.filePath("sheet.tavol"), "--layout", "contact", "--order", "date",
                            "late.jpg", "undated.png", "early.jpg"},
                           dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::string text = readFile(dir.filePath("sheet.tavol").toStdString());
    // The order of the pictures is read from where their names first appear in the saved text.
    const size_t early = text.find("early.jpg"), undated = text.find("undated.png"), late = text.find("late.jpg");
    // If early or undated were missing, find would return npos, the largest size_t, and one of the
    // two comparisons below would fail.
    ASSERT_NE(late, std::string::npos);
    EXPECT_LT(early, undated);
    EXPECT_LT(undated, late);
}

TEST(ContactSheetOfManyPictures, TwentyAPageUnlessToldOtherwise)
{
    QTemporaryDir dir;
    QStringList args{"new", "-o", dir.filePath("sheet.tavol"), "--layout", "contact"};
    // 21 pictures, one more than the expected default of 20 per page, so a second page must hold
    // exactly one.
    for (int i = 1; i <= 21; ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i);
        writeQuadrantPicture(dir.filePath(name).toStdString(), 30, 20);
        args << name;
    }
    ASSERT_EQ(cli(args, dir.path()).exitCode, 0);
    const CliRun info = cli({"info", dir.filePath("sheet.tavol")}, dir.path());
    const QJsonArray pages = QJsonDocument::fromJson(info.out).object()["pages"].toArray();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].toObject()["objects"].toArray().size(), 20);
    EXPECT_EQ(pages[1].toObject()["objects"].toArray().size(), 1);
}

TEST(CliLayoutWithoutPictures, IsRefused)
{
    QTemporaryDir dir;
    // --layout is given with no picture names at all.
    const CliRun run = cli({"new", "-o", dir.filePath("x.tavol"), "--layout", "grid"}, dir.path());
    // Missing pictures are a usage error (status 2), and no output file is created.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.indexOf("--layout needs pictures to arrange"), -1) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.tavol")));
}

} // namespace
} // namespace tavol
