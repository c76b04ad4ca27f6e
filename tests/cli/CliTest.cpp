/*
 * Runs tavol-cli as a separate process and checks what a script would see: its exit code, the JSON
 * that info prints, the messages on stderr and the bytes of the files it writes. Each test builds
 * its pictures and compositions in a temporary folder of its own, so tests share no files. The
 * parameterised suites drive one check through tables of arguments: exit codes with their
 * messages, and paper sizes accepted or refused. The CliMissing fixture writes in SetUp a
 * composition whose pictures are partly absent; its tests then add the pictures that render or
 * relink should find before running the program.
 */
#include "support/CliRun.h"
#include "support/Pictures.h"
#include "support/Processes.h"
#include "support/TemporaryFolder.h"

#include <FreeImage.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

// Runs tavol-cli as a script would, from the given working folder.
CliRun cli(const QStringList& args, const QString& workingDir = QDir::tempPath())
{
    return runCli(QStringLiteral(TAVOL_CLI), args, workingDir, 60000);
}

QByteArray readAll(const QString& path)
{
    return QByteArray::fromStdString(readFile(path.toStdString()));
}

// The bytes go out exactly as given, "\r\n" or "\n" alike, which the byte-for-byte save checks
// rely on. A failed open returns from this void helper only; the calling test carries on, and its
// later checks on the file fail instead.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Absolute and fixed when the test is built, so info can read the sample whatever folder it runs
// from.
const QString kSample = QStringLiteral(TAVOL_SOURCE_DIR "/examples/sample.tavol");

TEST(Cli, InfoDescribesTheSampleFromAnyFolder)
{
    // Run from the temporary folder, so the picture width read further down shows that picture
    // names are resolved beside the composition, not from the working folder.
    const CliRun run = cli({"info", kSample});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(json["paper"].toObject()["width"].toDouble(), 29.7);
    EXPECT_EQ(json["paper"].toObject()["height"].toDouble(), 21.0);
    EXPECT_EQ(json["background"].toObject(), (QJsonObject{{"red", 255}, {"green", 255}, {"blue", 255}}));
    const QJsonArray objects = json["objects"].toArray();
    // The sample holds four pictures, and each check below picks out a different kind: plain,
    // cropped, rotated and quarter-turned.
    ASSERT_EQ(objects.size(), 4);
    const QJsonObject landscape = objects[0].toObject();
    EXPECT_EQ(landscape["type"].toString(), "image");
    EXPECT_EQ(landscape["file"].toString(), "landscape.jpg"); // as written in the file
    EXPECT_EQ(landscape["position"].toObject()["right"].toDouble(), 13.5);
    EXPECT_EQ(landscape["picture"].toObject()["width"].toInt(), 1200);
    const QJsonObject cropped = objects[1].toObject();
    EXPECT_TRUE(cropped["cropped"].toBool());
    EXPECT_EQ(cropped["crop"].toObject()["left"].toInt(), 100);
    EXPECT_EQ(cropped["crop"].toObject()["bottom"].toInt(), 400);
    EXPECT_EQ(cropped["position"].toObject()["right"].toDouble(), 13.3333);
    EXPECT_TRUE(objects[2].toObject()["rotated"].toBool());
    EXPECT_EQ(objects[2].toObject()["angle"].toDouble(), 12);
    const QJsonObject turned = objects[3].toObject();
    EXPECT_EQ(turned["quarter_turns"].toInt(), 1);
    EXPECT_EQ(turned["picture"].toObject()["width"].toInt(), 320); // after the quarter turn
    EXPECT_EQ(json["z_order"].toArray(), (QJsonArray{2, 3, 1, 0}));
}

TEST(Cli, InfoShowsThePaperColourAndSaveKeepsIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("dark.tavol");
    // A composition of no pictures: a count of 0, "z order" with no indices after it, then a
    // background line whose three numbers become red, green and blue.
    writeAll(file, "29.7\r\n21\r\n0\r\nz order\r\nbackground\r\n0;64;128\r\n");
    const CliRun run = cli({"info", file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(json["background"].toObject(), (QJsonObject{{"red", 0}, {"green", 64}, {"blue", 128}}));
    const QString copy = dir.filePath("copy.tavol");
    ASSERT_EQ(cli({"save", file, "-o", copy}).exitCode, 0);
    // The copy must match the hand-written file byte for byte, so the background line is written
    // back in the same place and with the same line endings.
    EXPECT_EQ(readAll(copy), readAll(file));
}

TEST(Cli, SaveWritesTheSampleBackByteForByte)
{
    // Beside its pictures, as a copy of the sample's folder: the relative paths stay as they are.
    QTemporaryDir dir;
    const QDir examples(QStringLiteral(TAVOL_SOURCE_DIR "/examples"));
    for (const char* name : {"sample.tavol", "landscape.jpg", "pattern.png", "ripples.jpg", "stripes.bmp"})
        ASSERT_TRUE(QFile::copy(examples.filePath(name), dir.filePath(name)));
    const QString copy = dir.filePath("copy.tavol");
    const CliRun run = cli({"save", dir.filePath("sample.tavol"), "-o", copy});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Compared with the sample as it sits in the source tree, not with the temporary copy, so the
    // test would also catch a copy that came out altered.
    EXPECT_EQ(readAll(copy), readAll(kSample));
}

TEST(Cli, NewBuildsACompositionOfFullPaths)
{
    QTemporaryDir dir;
    writeQuadrantPicture(dir.filePath("a.png").toStdString(), 40, 30);
    writeQuadrantPicture(dir.filePath("b.png").toStdString(), 30, 40);
    // Written into another folder: pictures in the composition's own folder are named relative to it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
    const QString out = dir.filePath("out/new.tavol");
    // Picture names are given relative to the working folder. The composition goes into out/,
    // where these pictures are not beside it, so the full paths checked below are what new stores.
    const CliRun made = cli({"new", "-o", out, "--paper", "21x29.7", "a.png", "b.png"}, dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const CliRun info = cli({"info", out});
    ASSERT_EQ(info.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(info.out).object();
    EXPECT_EQ(json["paper"].toObject()["width"].toDouble(), 21.0);
    const QJsonArray objects = json["objects"].toArray();
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0].toObject()["file"].toString(), dir.filePath("a.png"));
    EXPECT_EQ(objects[0].toObject()["position"].toObject()["left"].toDouble(), 5.25);
    // The second picture named on the command line comes first in z_order.
    EXPECT_EQ(json["z_order"].toArray(), (QJsonArray{1, 0}));
}

TEST(Cli, DoublesReadBackExactly)
{
    QTemporaryDir dir;
    writeQuadrantPicture(dir.filePath("a.png").toStdString(), 4, 4);
    // "\n" line endings and a three-digit exponent, "1.5e-005". The output is searched as text
    // rather than parsed, so the way each number is written is checked, not only its value. The
    // trailing comma in each pattern pins the end of the number.
    writeAll(dir.filePath("c.tavol"), "29.7\n21\n1\nimage|a.png|0.1;1.5e-005;2;6|false|0;0;0;0|true|-7.25\nz order\n0\n");
    const CliRun run = cli({"info", dir.filePath("c.tavol")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The first position number is read as top and the second as bottom.
    EXPECT_NE(run.out.indexOf("\"top\":0.1,"), -1) << run.out.toStdString();
    EXPECT_NE(run.out.indexOf("\"bottom\":1.5e-05,"), -1) << run.out.toStdString();
    EXPECT_NE(run.out.indexOf("\"angle\":-7.25,"), -1);
}

TEST(Cli, SaveIntoAnotherFolderNamesTheSamePictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("album/pics") && QDir(dir.path()).mkpath("other"));
    writeQuadrantPicture(dir.filePath("album/pics/a.png").toStdString(), 40, 30);
    writeAll(dir.filePath("album/page.tavol"), "29.7\n21\n1\nimage|pics/a.png|1;5;1;5|false|0;0;0;0|false|0\nz order\n0\n");
    // Both paths are relative to the working folder. The picture's record, pics/a.png, is relative
    // to album/, so saving into other/ has to rewrite it.
    const CliRun saved = cli({"save", "album/page.tavol", "-o", "other/page.tavol"}, dir.path());
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    const CliRun info = cli({"info", dir.filePath("other/page.tavol")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonObject picture = QJsonDocument::fromJson(info.out).object()["objects"].toArray()[0].toObject();
    EXPECT_EQ(picture["file"].toString(), "../album/pics/a.png");
    // The width of 40 shows that the rewritten name still leads to the picture.
    EXPECT_EQ(picture["picture"].toObject()["width"].toInt(), 40);
}

// File names are bytes: a picture and a composition whose names are not UTF-8 go through new,
// info and render, and info's JSON stays valid, each stray byte escaped as a lone surrogate.
TEST(Cli, NamesThatAreNotUtf8)
{
    // A std::string folder and runProgram carry raw bytes in names; the Qt helpers would convert
    // them to QString.
    TemporaryFolder dir;
    const std::string folder = dir.path();
    ASSERT_FALSE(folder.empty());
    const std::string picture = folder + "/ph\xe9\xff.png", composition = folder + "/page\xe9.tavol";
    writeSolidPicture(picture, 60, 40, kRed);
    // Run from the folder with a bare picture name, so the record is relative to the composition
    // beside it.
    ProgramRun run = runProgram(TAVOL_CLI, {"new", "-o", composition, "ph\xe9\xff.png"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    run = runProgram(TAVOL_CLI, {"info", composition});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Beside the composition: named relative to it, its bytes kept.
    EXPECT_NE(run.out.find("\"file\":\"ph\\udce9\\udcff.png\""), std::string::npos) << run.out;
    QJsonParseError error;
    // The JSON must still parse, and the parsed name holds the same surrogates as single UTF-16
    // units.
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QString file = json.object()["objects"].toArray()[0].toObject()["file"].toString();
    EXPECT_EQ(file, QStringLiteral("ph") + QChar(0xdce9) + QChar(0xdcff) + ".png");

    const std::string page = folder + "/out\xff.png";
    run = runProgram(TAVOL_CLI, {"render", composition, "-o", page, "--width", "297"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The message names the output path with its raw bytes, unchanged.
    EXPECT_NE(run.err.find("Image has been generated in file " + page), std::string::npos);
    // The picture lies in the middle half of the page.
    RGBQUAD pixel{};
    FIBITMAP* rendered = FreeImage_Load(FIF_PNG, page.c_str(), 0);
    ASSERT_NE(rendered, nullptr);
    // With 297 columns, column 148 is the middle one.
    EXPECT_TRUE(FreeImage_GetPixelColor(rendered, 148, 105, &pixel));
    FreeImage_Unload(rendered);
    EXPECT_EQ(RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue), kRed);
}

struct ExitCase {
    const char* name;
    QStringList args;     // DIR stands for a temporary folder holding a.png, bad.tavol, gone.tavol
    int exitCode;
    const char* message;  // expected on stderr, empty for any
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(CliExit, ExitCodesAndMessages)
{
    QTemporaryDir dir;
    writeQuadrantPicture(dir.filePath("a.png").toStdString(), 4, 4);
    // bad.tavol gives its picture only three position numbers, which makes it unreadable as a
    // composition. gone.tavol names a picture that does not exist.
    writeAll(dir.filePath("bad.tavol"), "29.7\n21\n1\nimage|a.png|1;2;3|false|0;0;0;0|false|0\nz order\n0\n");
    writeAll(dir.filePath("gone.tavol"), "29.7\n21\n1\nimage|gone.png|1;2;3;4|false|0;0;0;0|false|0\nz order\n0\n");
    QStringList args;
    // Taken by value because QString::replace changes the string it is called on.
    for (QString a : GetParam().args)
        args << a.replace("DIR", dir.path());
    const CliRun run = cli(args, dir.path());
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err.toStdString();
    // DIR is replaced in the message too. An empty message gives index 0, found, so it matches any
    // stderr.
    EXPECT_NE(run.err.indexOf(QString(GetParam().message).replace("DIR", dir.path()).toUtf8()), -1)
        << run.err.toStdString();
}

// Exit code 2 covers wrong arguments and compositions that cannot be read; 1 covers pictures that
// cannot be loaded and outputs that cannot be written.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliExit,
    ::testing::ValuesIn(std::vector<ExitCase>{
        {"no_command", {}, 2, "usage"},
        {"unknown_command", {"explode"}, 2, "unknown command"},
        {"info_without_file", {"info"}, 2, "usage"},
        {"info_malformed", {"info", "DIR/bad.tavol"}, 2, "File DIR/bad.tavol is not a valid composition"},
        {"render_missing_picture", {"render", "DIR/gone.tavol", "-o", "DIR/x.png"}, 1,
         "Image gone.png was not found abort loading\nThere is no such file."},
        {"print_missing_picture", {"print", "DIR/gone.tavol", "-o", "DIR/x.pdf"}, 1,
         "Image gone.png was not found abort loading"},
        {"relink_without_folder", {"relink", "DIR/gone.tavol"}, 2, "--search"},
        {"relink_folder_not_there", {"relink", "DIR/gone.tavol", "--search", "DIR/none"}, 2, "DIR/none is not a folder"},
        {"info_no_such_file", {"info", "DIR/none.tavol"}, 2, "DIR/none.tavol"},
        {"new_without_output", {"new", "DIR/a.png"}, 2, "-o"},
        {"new_bad_paper", {"new", "-o", "DIR/x.tavol", "--paper", "0x21", "DIR/a.png"}, 2, "--paper"},
        {"new_unreadable_picture", {"new", "-o", "DIR/x.tavol", "DIR/none.jpg"}, 1, "Unable to load image file DIR/none.jpg"},
        {"save_malformed", {"save", "DIR/bad.tavol", "-o", "DIR/x.tavol"}, 2, "not a valid composition"},
        {"save_to_missing_folder", {"new", "-o", "DIR/no/such/x.tavol", "DIR/a.png"}, 1, "DIR/no/such/x.tavol"},
        {"unknown_option", {"info", "--fast", "DIR/bad.tavol"}, 2, "unknown option --fast"},
    }));

struct PaperCase {
    const char* paper;
    bool accepted;
    // Left at zero for refused papers, which never reach info.
    double width = 0, height = 0; // as info reads the written composition back
};

void PrintTo(const PaperCase& c, std::ostream* os)
{
    *os << c.paper;
}

class CliPaper : public ::testing::TestWithParam<PaperCase> {};

// A paper side must be at least a centimetre: a thinner one squeezes every picture to nothing.
TEST_P(CliPaper, SidesFromOneCentimetreToTenMetres)
{
    QTemporaryDir dir;
    writeQuadrantPicture(dir.filePath("a.png").toStdString(), 4, 4);
    const QString out = dir.filePath("x.tavol");
    const CliRun run = cli({"new", "-o", out, "--paper", GetParam().paper, dir.filePath("a.png")});
    // A refused paper must fail with status 2 and the full rule in its message, and leave no file
    // behind.
    if (!GetParam().accepted) {
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("--paper takes WIDTHxHEIGHT in centimetres, each at least 1 and at most 1000"))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        return;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const CliRun info = cli({"info", out});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonObject paper = QJsonDocument::fromJson(info.out).object()["paper"].toObject();
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so 21.59 written to the file and read
    // back still matches.
    EXPECT_DOUBLE_EQ(paper["width"].toDouble(), GetParam().width);
    EXPECT_DOUBLE_EQ(paper["height"].toDouble(), GetParam().height);
}

// The limits are 1 and 1000 centimetres on each side, inclusive: 0.999 and 1e-300 are refused,
// while 1 and 1000 pass. Named papers are landscape, the wider side first, unless "-portrait"
// follows. Plain sizes such as "10x15" keep the order they are given in, and "-landscape" swaps
// them. A "mm" suffix divides by ten, so 148x105mm becomes 14.8 by 10.5. Unknown names and
// suffixes are refused.
INSTANTIATE_TEST_SUITE_P(Sides, CliPaper,
                         ::testing::ValuesIn(std::vector<PaperCase>{
                             {"1e-300x21", false},
                             {"21x1e-300", false},
                             {"0.999x21", false},
                             {"29.7x0.5", false},
                             {"0x21", false},
                             {"1x1", true, 1, 1},
                             {"1x21", true, 1, 21},
                             {"1000x1", true, 1000, 1},
                             // The usual papers by name, landscape unless turned.
                             {"A4", true, 29.7, 21},
                             {"A4-portrait", true, 21, 29.7},
                             {"a3", true, 42, 29.7},
                             {"Letter-portrait", true, 21.59, 27.94},
                             {"10x15", true, 10, 15},
                             {"10x15-landscape", true, 15, 10},
                             {"148x105mm", true, 14.8, 10.5},
                             {"B5", false},
                             {"A4-upright", false},
                         }));

// A composition of three pictures, a.png beside it and two gone: b.png (moved to a subfolder
// elsewhere, a different size now) and c.png (copies in two folders).
class CliMissing : public ::testing::Test {
protected:
    // Only a.png is written here. Each test writes its own b.png and c.png in the searched
    // folders, at the sizes its checks need.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath("album") && QDir(dir.path()).mkpath("found/deep") &&
                    QDir(dir.path()).mkpath("one") && QDir(dir.path()).mkpath("two"));
        writeQuadrantPicture(dir.filePath("album/a.png").toStdString(), 40, 20);
        writeAll(page(), kText);
    }
    QString page() const { return dir.filePath("album/page.tavol"); }

    // "\r\n" endings keep save's output comparable byte for byte. b.png's record has an extra last
    // field, read as one quarter turn, and a crop of 10;30;20;60. c.png is named relative to
    // album/.
    static constexpr const char* kText = "29.7\r\n21\r\n3\r\n"
                                         "image|a.png|1;5;1;9|false|0;0;0;0|false|0\r\n"
                                         "image|b.png|6;14;10;18|true|10;30;20;60|true|15|1\r\n"
                                         "image|../old/c.png|2;6;20;26|false|0;0;0;0|false|0\r\n"
                                         "z order\r\n1\r\n2\r\n0\r\n";
    QTemporaryDir dir;
};

TEST_F(CliMissing, InfoAndSaveKeepEveryRecordOfMissingPictures)
{
    const CliRun info = cli({"info", page()});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonArray objects = QJsonDocument::fromJson(info.out).object()["objects"].toArray();
    ASSERT_EQ(objects.size(), 3);
    // A picture that loads has no "missing" key at all, rather than one set to false.
    EXPECT_FALSE(objects[0].toObject().contains("missing"));
    for (int i : {1, 2}) {
        const QJsonObject o = objects[i].toObject();
        EXPECT_TRUE(o["missing"].toBool()) << i;
        EXPECT_EQ(o["reason"].toString(), QStringLiteral("There is no such file.")) << i;
    }
    EXPECT_EQ(objects[1].toObject()["quarter_turns"].toInt(), 1);
    EXPECT_EQ(objects[1].toObject()["angle"].toDouble(), 15);

    const CliRun save = cli({"save", page(), "-o", dir.filePath("album/again.tavol")});
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    // Records of pictures that cannot be loaded are written back unchanged, down to the extra
    // quarter-turn field.
    EXPECT_EQ(readAll(dir.filePath("album/again.tavol")), QByteArray(kText));
}

TEST_F(CliMissing, RenderDrawsPlaceholdersOnlyWhenAsked)
{
    const QString out = dir.filePath("page.png");
    // Without --allow-missing the run fails and writes nothing. Both missing pictures are
    // reported, so reading goes on past the first one.
    const CliRun refused = cli({"render", page(), "-o", out, "--dpi", "20"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.indexOf("Image b.png was not found"), -1) << refused.err.toStdString();
    EXPECT_NE(refused.err.indexOf("Image ../old/c.png was not found"), -1) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));

    const CliRun drawn = cli({"render", page(), "-o", out, "--dpi", "20", "--allow-missing"});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
    FIBITMAP* rendered = FreeImage_Load(FIF_PNG, out.toUtf8().constData());
    ASSERT_NE(rendered, nullptr);
    // c.png's card (rows 15 to 47, columns 157 to 204 at 20 dpi): light grey, off its cross.
    RGBQUAD card{}, paper{};
    const unsigned h = FreeImage_GetHeight(rendered);
    // FreeImage counts rows from the bottom, so h - 1 - 30 is row 30 from the top: inside the
    // card's rows 15 to 47, at column 160 of 157 to 204.
    FreeImage_GetPixelColor(rendered, 160, h - 1 - 30, &card);
    // A point outside every picture's place. It shows plain white, since kText gives no background
    // line.
    FreeImage_GetPixelColor(rendered, 120, h - 1 - 120, &paper);
    FreeImage_Unload(rendered);
    EXPECT_EQ(RGB(card.rgbRed, card.rgbGreen, card.rgbBlue), RGB(235, 235, 235));
    EXPECT_EQ(RGB(paper.rgbRed, paper.rgbGreen, paper.rgbBlue), RGB(255, 255, 255));
}

TEST_F(CliMissing, RelinkFindsPicturesByNameAndLeavesANameFoundTwiceForTheUser)
{
    writeQuadrantPicture(dir.filePath("found/deep/b.png").toStdString(), 200, 100); // holds the crop once turned
    writeQuadrantPicture(dir.filePath("one/c.png").toStdString(), 8, 8);
    writeQuadrantPicture(dir.filePath("two/c.png").toStdString(), 8, 8);
    const QString out = dir.filePath("album/relinked.tavol");
    // b.png turns up once, in a subfolder of found/, and is relinked. c.png turns up twice, so it
    // stays missing and the status is 1.
    const CliRun first = cli({"relink", page(), "--search", dir.filePath("found"), "--search", dir.filePath("one"),
                              "--search", dir.filePath("two"), "-o", out});
    EXPECT_EQ(first.exitCode, 1) << first.err.toStdString();
    EXPECT_NE(first.out.indexOf("relinked b.png -> " + dir.filePath("found/deep/b.png").toUtf8()), -1)
        << first.out.toStdString();
    EXPECT_NE(first.out.indexOf("missing ../old/c.png (found 2 times:"), -1) << first.out.toStdString();
    EXPECT_EQ(readAll(page()), QByteArray(kText)); // -o: the composition itself untouched
    const QByteArray relinked = readAll(out);
    // Relative to the composition, as the record was; place, turn and quarter turns kept. The
    // size the crop was made on is not known: kept in its pixels, and said.
    EXPECT_NE(relinked.indexOf("image|../found/deep/b.png|6;14;10;18|true|10;30;20;60|true|15|1\r\n"), -1)
        << relinked.toStdString();
    // The relinked record is still checked for its crop figures, and stderr explains why they were
    // kept as they were.
    EXPECT_NE(first.err.indexOf("is kept as it was, in pixels"), -1) << first.err.toStdString();

    // In place, with one folder: nothing missing afterwards.
    const CliRun second = cli({"relink", out, "--search", dir.filePath("one")});
    EXPECT_EQ(second.exitCode, 0) << second.out.toStdString() << second.err.toStdString();
    EXPECT_NE(readAll(out).indexOf("image|../one/c.png|2;6;20;26|"), -1);
    // No --allow-missing here, so status 0 shows that every picture is now found.
    EXPECT_EQ(cli({"render", out, "-o", dir.filePath("ok.png"), "--dpi", "20"}).exitCode, 0);
}

TEST_F(CliMissing, RelinkListsTheFilesThatMayBeAPictureAndTakesTheFirstOnlyWhenAsked)
{
    writeQuadrantPicture(dir.filePath("found/deep/b.png").toStdString(), 100, 50); // smaller than its crop
    writeQuadrantPicture(dir.filePath("one/c.png").toStdString(), 8, 8);
    writeQuadrantPicture(dir.filePath("two/c.png").toStdString(), 12, 6);
    const QStringList search{"--search", dir.filePath("found"), "--search", dir.filePath("one"), "--search",
                             dir.filePath("two")};
    const QString out = dir.filePath("album/relinked.tavol");
    // A match for b.png that is too small and two different matches for c.png relink nothing at
    // all: each is listed with its size and date.
    const CliRun listed = cli(QStringList{"relink", page()} + search + QStringList{"-o", out});
    EXPECT_EQ(listed.exitCode, 1) << listed.err.toStdString();
    EXPECT_EQ(listed.out.indexOf("relinked"), -1) << listed.out.toStdString();
    // The expected date is taken from the file itself, so the check does not depend on when the
    // test runs. Only the format has to agree with the program's.
    const QByteArray when = QFileInfo(dir.filePath("two/c.png"))
                                .lastModified()
                                .toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                                .toUtf8();
    EXPECT_NE(listed.out.indexOf("missing ../old/c.png (found 2 times: " + dir.filePath("one/c.png").toUtf8() +
                                 " (8x8, "),
              -1)
        << listed.out.toStdString();
    EXPECT_NE(listed.out.indexOf(dir.filePath("two/c.png").toUtf8() + " (12x6, " + when + ")"), -1)
        << listed.out.toStdString();
    EXPECT_NE(listed.out.indexOf("missing b.png (not the picture, smaller than its crop or of other proportions: " +
                                 dir.filePath("found/deep/b.png").toUtf8() + " (100x50, "),
              -1)
        << listed.out.toStdString();
    EXPECT_NE(readAll(out).indexOf("image|../old/c.png|"), -1);
    EXPECT_NE(readAll(out).indexOf("image|b.png|"), -1);

    // --first takes the first match listed, from one/, the first folder given. b.png's only match
    // was ruled out, so it stays missing.
    const CliRun first = cli(QStringList{"relink", page()} + search + QStringList{"--first", "-o", out});
    EXPECT_EQ(first.exitCode, 1) << first.err.toStdString(); // b.png is still missing
    EXPECT_NE(first.out.indexOf("relinked ../old/c.png -> " + dir.filePath("one/c.png").toUtf8()), -1)
        << first.out.toStdString();
    EXPECT_NE(readAll(out).indexOf("image|../one/c.png|2;6;20;26|"), -1) << readAll(out).toStdString();
    EXPECT_NE(readAll(out).indexOf("image|b.png|"), -1);
}

} // namespace
} // namespace tavol
