// tavol-cli tells each picture's resolution on paper: info as "ppi", render and print as a warning
// line on stderr for each picture printing below 150 ppi, once the file is written.
#include "support/CliRun.h"
#include "support/Pictures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

// On A4 landscape, each 8 cm wide: a small picture blown up (120 x 80: 38 ppi), a large one
// (1200 x 800: 381 ppi), the large one cropped to 300 x 200 (95 ppi), and one whose file is gone.
constexpr const char* kComposition = "29.7\r\n21\r\n4\r\n"
                                     "image|small.png|2;7.333333;2;10|false|0;0;0;0|false|0\r\n"
                                     "image|large.png|2;7.333333;12;20|false|0;0;0;0|false|0\r\n"
                                     "image|large.png|10;15.333333;2;10|true|0;200;0;300|true|12.5\r\n"
                                     "image|gone.png|10;15.333333;12;20|false|0;0;0;0|false|0\r\n"
                                     "z order\r\n0\r\n1\r\n2\r\n3\r\n";

const QStringList kWarnings = {
    "tavol-cli: warning: small.png prints at 38 ppi and may look soft.",
    "tavol-cli: warning: large.png prints at 95 ppi and may look soft.",
};

class CliResolution : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeSolidPicture(path("small.png").toStdString(), 120, 80, kBlue);
        writeSolidPicture(path("large.png").toStdString(), 1200, 800, kGreen);
        ASSERT_TRUE(writeFile(composition().toStdString(), kComposition));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString composition() const { return path("page.tavol"); }
    static CliRun cli(const QStringList& args) { return runCli(QStringLiteral(TAVOL_CLI), args, {}, 300000); }
    // The warning lines of stderr, in order.
    static QStringList warnings(const CliRun& run)
    {
        QStringList found;
        for (const QString& line : QString::fromUtf8(run.err).split('\n'))
            if (line.startsWith("tavol-cli: warning:"))
                found << line;
        return found;
    }

    QTemporaryDir dir;
};

TEST_F(CliResolution, InfoGivesEachPicturesResolutionOnPaper)
{
    const CliRun run = cli({"info", composition()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray objects = QJsonDocument::fromJson(run.out).object()["objects"].toArray();
    ASSERT_EQ(objects.size(), 4);
    EXPECT_EQ(objects[0].toObject()["ppi"].toInt(-1), 38);
    EXPECT_EQ(objects[1].toObject()["ppi"].toInt(-1), 381);
    EXPECT_EQ(objects[2].toObject()["ppi"].toInt(-1), 95) << "the crop's pixels, however turned";
    // A missing picture whose size the composition does not know has no figure.
    ASSERT_TRUE(objects[3].toObject().contains("ppi"));
    EXPECT_TRUE(objects[3].toObject()["ppi"].isNull());
    // The same under "pages".
    EXPECT_EQ(QJsonDocument::fromJson(run.out).object()["pages"].toArray()[0].toObject()["objects"].toArray()[0]
                  .toObject()["ppi"].toInt(-1),
              38);
    EXPECT_TRUE(warnings(run).isEmpty());
}

struct OutputCase {
    const char* name;
    QStringList args; // after the composition; OUT stands for the output file
    const char* out;
};

void PrintTo(const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliResolutionWarns : public CliResolution, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(CliResolutionWarns, EachSoftPictureOnceTheFileIsWrittenWithTheExitStatusUnchanged)
{
    const OutputCase& c = GetParam();
    const QString out = path(c.out);
    QStringList args{c.args[0], composition(), "-o", out, "--allow-missing"};
    args << c.args.mid(1);
    const CliRun run = cli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_EQ(warnings(run), kWarnings) << run.err.toStdString();

    // An output that fails names no picture: nothing was made to look soft.
    const QString nowhere = path("no/such/folder/") + c.out;
    QStringList failing{c.args[0], composition(), "-o", nowhere, "--allow-missing"};
    failing << c.args.mid(1);
    const CliRun failed = cli(failing);
    EXPECT_EQ(failed.exitCode, 1) << failed.err.toStdString();
    EXPECT_TRUE(warnings(failed).isEmpty()) << failed.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, CliResolutionWarns,
                         ::testing::ValuesIn(std::vector<OutputCase>{
                             {"render", {"render", "--dpi", "40"}, "page.png"},
                             {"print", {"print", "--dpi", "40"}, "page.pdf"},
                         }));

TEST_F(CliResolution, APageOfSharpPicturesWarnsOfNothing)
{
    ASSERT_TRUE(writeFile(path("sharp.tavol").toStdString(),
                          "29.7\r\n21\r\n1\r\nimage|large.png|2;7.333333;12;20|false|0;0;0;0|false|0\r\nz order\r\n0\r\n"));
    for (const QString command : {"render", "print"}) {
        const CliRun run = cli({command, path("sharp.tavol"), "-o", path("sharp.") + (command == "render" ? "png" : "pdf"),
                                "--dpi", "40"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(warnings(run).isEmpty()) << run.err.toStdString();
    }
}

} // namespace
} // namespace tavol
