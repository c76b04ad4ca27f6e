// The file managers' thumbnailer of compositions, run the way a file manager runs it: the Exec line
// of the installed .thumbnailer entry with %i, %o and %s put in, on the sample composition and on
// hostile files. Whatever happens, nothing but the output is written, and that only whole.
#include "support/CliRun.h"
#include "support/PictureBytes.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

namespace tavol {
namespace {

using namespace testing;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr rlim_t kAddressSpace = 0; // their shadow memory does not fit any address-space limit
#else
constexpr rlim_t kAddressSpace = rlim_t(1024) << 20; // far below what a 10^10-pixel picture takes
#endif

const QString kEntry = QStringLiteral(TAVOL_SOURCE_DIR "/dist/tavol.thumbnailer");
const QString kSample = QStringLiteral(TAVOL_SOURCE_DIR "/examples/sample.tavol");

// The value of a key of the entry's one group.
QString entryValue(const QString& key)
{
    QFile file(kEntry);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (const QString& line : lines)
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return {};
}

// The command a file manager runs: the Exec line split at its blanks, each field code replaced by
// one whole argument, the program found where the build put it.
QStringList execLine(const QString& input, const QString& output, int size)
{
    QStringList words = entryValue(QStringLiteral("Exec")).split(' ', Qt::SkipEmptyParts);
    for (QString& word : words) {
        if (word == QLatin1String("%i"))
            word = input;
        else if (word == QLatin1String("%o"))
            word = output;
        else if (word == QLatin1String("%s"))
            word = QString::number(size);
    }
    return words;
}

CliRun runThumbnailer(const QString& input, const QString& output, int size)
{
    QStringList words = execLine(input, output, size);
    if (words.isEmpty() || words.front() != QLatin1String("tavol-cli"))
        return {};
    words.removeFirst();
    return runCli(QStringLiteral(TAVOL_CLI), words, {}, 60000, kAddressSpace);
}

TEST(ThumbnailerEntry, NamesTavolCliForCompositions)
{
    EXPECT_EQ(entryValue(QStringLiteral("TryExec")), QStringLiteral("tavol-cli"));
    EXPECT_EQ(entryValue(QStringLiteral("Exec")), QStringLiteral("tavol-cli thumbnail %i %o %s"));
    EXPECT_EQ(entryValue(QStringLiteral("MimeType")), QStringLiteral("application/x-tavol;"));
    QFile file(kEntry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine().startsWith("[Thumbnailer Entry]"));
}

// One run of the thumbnailer: the input it is given (made in folder), the size asked for and
// what must come of it.
struct ThumbnailCase {
    const char* what;
    std::function<QString(const QString& folder)> makeInput;
    const char* output; // its name in the folder; a file manager's has no extension
    int size;
    int exitCode;
    QSize picture; // the PNG written; empty when none may be
};

void PrintTo(const ThumbnailCase& c, std::ostream* os)
{
    *os << c.what;
}

// A folder to work in, and a home whose cache the thumbnailer must not touch either.
class ThumbnailerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        work = QString::fromStdString(temp.path()) + "/work";
        ASSERT_TRUE(QDir().mkpath(work));
        // A home and a cache of the test's own, to see that nothing is written there either.
        home = QString::fromStdString(temp.path()) + "/home";
        ASSERT_TRUE(QDir().mkpath(home + "/.cache"));
        saved = {qgetenv("HOME"), qgetenv("XDG_CACHE_HOME")};
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/.cache"));
    }
    void TearDown() override
    {
        qputenv("HOME", saved.first);
        qputenv("XDG_CACHE_HOME", saved.second);
    }

    static QStringList everythingUnder(const QString& folder)
    {
        QStringList names;
        QDir dir(folder);
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            names << info.fileName();
            if (info.isDir() && !info.isSymLink())
                for (const QString& inner : everythingUnder(info.filePath()))
                    names << info.fileName() + '/' + inner;
        }
        names.sort();
        return names;
    }

    TemporaryFolder temp;
    QString work, home;
    std::pair<QByteArray, QByteArray> saved;
};

class Thumbnailer : public ThumbnailerRun, public ::testing::WithParamInterface<ThumbnailCase> {};

TEST_P(Thumbnailer, WritesAPngNoLargerThanAskedOrNothing)
{
    const ThumbnailCase& c = GetParam();
    const QString input = c.makeInput(work);
    ASSERT_FALSE(input.isEmpty());
    const QStringList before = everythingUnder(work);
    const QString output = work + '/' + c.output;

    const CliRun run = runThumbnailer(input, output, c.size);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();

    QStringList expected = before;
    if (!c.picture.isEmpty()) {
        expected << c.output;
        expected.sort();
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(8).startsWith("\x89PNG\r\n\x1a\n"));
        const QImage picture(output, "PNG");
        EXPECT_EQ(picture.size(), c.picture);
        EXPECT_LE(std::max(picture.width(), picture.height()), c.size);
    } else {
        EXPECT_FALSE(run.err.isEmpty()) << "a refusal says why";
    }
    EXPECT_EQ(everythingUnder(work), expected);
    EXPECT_EQ(everythingUnder(home), QStringList{".cache"});
}

// The sample composition, copied with its pictures, so that the thumbnail's folder is the test's.
QString copySample(const QString& folder)
{
    const QDir examples(QStringLiteral(TAVOL_SOURCE_DIR "/examples"));
    for (const QString& name : examples.entryList({"*.tavol", "*.jpg", "*.png", "*.bmp"}, QDir::Files))
        if (!QFile::copy(examples.filePath(name), folder + '/' + name))
            return {};
    return folder + "/sample.tavol";
}

QString writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QByteArray sampleBytes()
{
    QFile file(kSample);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample's paper is 29.7 x 21 cm: the longer side is the size asked for.
INSTANTIATE_TEST_SUITE_P(
    FileManager, Thumbnailer,
    ::testing::ValuesIn(std::vector<ThumbnailCase>{
        {"the sample at 256", copySample, "sample.png", 256, 0, QSize(256, 181)},
        {"the sample at 128 into a name without extension", copySample, "thumbnail-XXXXXX", 128, 0, QSize(128, 91)},
        {"the sample at 1024", copySample, "large.png", 1024, 0, QSize(1024, 724)},
        {"an upright paper",
         [](const QString& f) {
             writeSolidPicture((f + "/red.png").toStdString(), 30, 20, kRed);
             return writeText(f + "/upright.tavol", "10\n15\n1\nimage|red.png|1;9;1;6|false|0;0;0;0|false|0\nz order\n0\n");
         },
         "upright.png", 300, 0, QSize(200, 300)},
        {"a photo not found, drawn as a placeholder",
         [](const QString& f) {
             return writeText(f + "/moved.tavol", "29.7\n21\n1\nimage|gone.jpg|1;9;1;6|false|0;0;0;0|false|0\nz order\n0\n");
         },
         "moved.png", 64, 0, QSize(64, 45)},
        {"a photo declaring 10^10 pixels, drawn as a placeholder",
         [](const QString& f) {
             if (!writeFile((f + "/huge.png").toStdString(), pngBytes(100000, 100000)))
                 return QString();
             return writeText(f + "/huge.tavol", "29.7\n21\n1\nimage|huge.png|0;29.7;0;21|false|0;0;0;0|false|0\nz order\n0\n");
         },
         "huge-out.png", 256, 0, QSize(256, 181)},
        {"a device as a photo, drawn as a placeholder",
         [](const QString& f) {
             return writeText(f + "/device.tavol", "29.7\n21\n1\nimage|/dev/zero|0;29.7;0;21|false|0;0;0;0|false|0\nz order\n0\n");
         },
         "device.png", 256, 0, QSize(256, 181)},
        {"not a composition",
         [](const QString& f) {
             const QString path = f + "/photo.tavol";
             writeSolidPicture((f + "/photo.jpg").toStdString(), 30, 20, kRed);
             return QFile::rename(f + "/photo.jpg", path) ? path : QString();
         },
         "photo.png", 256, 2, {}},
        {"a composition cut short",
         [](const QString& f) { return writeText(f + "/cut.tavol", sampleBytes().left(60)); }, "cut.png", 256, 2, {}},
        {"a paper declaring a billion centimetres",
         [](const QString& f) { return writeText(f + "/paper.tavol", "1e9\n21\n0\nz order\n"); }, "paper.png", 256, 2,
         {}},
        {"a FIFO",
         [](const QString& f) {
             const QString path = f + "/fifo.tavol";
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
         },
         "fifo.png", 256, 2, {}},
        {"a missing file", [](const QString& f) { return f + "/none.tavol"; }, "none.png", 256, 2, {}},
        {"a size of nought", copySample, "zero.png", 0, 2, {}},
        {"a size beyond the largest", copySample, "vast.png", 100000, 2, {}},
    }));

// A thumbnail that fails leaves the file it was to replace as it was.
TEST_F(ThumbnailerRun, AFailureLeavesTheOutputAsItWas)
{
    const QString cut = writeText(work + "/cut.tavol", sampleBytes().left(60));
    const QString output = writeText(work + "/kept.png", "the old thumbnail");
    ASSERT_FALSE(output.isEmpty());
    const CliRun run = runThumbnailer(cut, output, 256);
    EXPECT_EQ(run.exitCode, 2);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the old thumbnail"));
    EXPECT_EQ(everythingUnder(work), (QStringList{"cut.tavol", "kept.png"}));
}

} // namespace
} // namespace tavol
