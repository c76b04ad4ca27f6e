// tavol-cli fed hostile files and numbers: huge rectangles and many records inside an address
// space limit, memory that runs out, devices and FIFOs, paper beyond the limit, files that hold no
// composition, other image types, and the library's own chatter.
#include "support/CliRun.h"
#include "support/PictureBytes.h"
#include "support/Pictures.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tavol {
namespace {

using namespace testing;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true; // their shadow memory does not fit any address-space limit
#else
constexpr bool kSanitized = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitized = true;
#else
constexpr bool kThreadSanitized = false;
#endif

// Runs tavol-cli; with addressSpace above 0 the child runs inside that address-space limit
// (sanitizer builds run without it, the pixels are still checked).
CliRun cli(const QStringList& args, rlim_t addressSpace = 0, int timeoutMs = 300000)
{
    return runCli(QStringLiteral(TAVOL_CLI), args, {}, timeoutMs, kSanitized ? 0 : addressSpace);
}

constexpr rlim_t kMiB = 1 << 20;
// Far below what these compositions took before (gigabytes), well above what the program itself
// and a 200 dpi A4 page need.
constexpr rlim_t kLimit = 1024 * kMiB;

class CliHostile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    void write(const QString& name, const QByteArray& text)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QImage render(const QString& composition, const QStringList& options = {}, rlim_t limit = kLimit)
    {
        const QString out = path("page.png");
        QFile::remove(out);
        const CliRun run = cli(QStringList{"render", composition, "-o", out} + options, limit);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QImage(out);
    }
};

TEST_F(CliHostile, HugeRectanglesRenderInsideTheLimitWithTheRightPixels)
{
    // Enlarged across a whole 200 dpi page by Qt's painting threads, whose every buffer
    // ThreadSanitizer reports and then suppresses, each render takes many minutes there; the
    // same drawing runs in-process in Generation.HugeRectanglesScaleOnlyWhatThePageShows.
    if (kThreadSanitized)
        GTEST_SKIP() << "too slow under ThreadSanitizer; see Generation.HugeRectanglesScaleOnlyWhatThePageShows";
    writeQuadrantPicture(path("q.png").toStdString(), 40, 40);
    // The top-left quadrant (red) of a picture 1000 cm on a side covers the whole page; the same
    // picture 1e8 cm on a side, turned, and one turned by 1e308 degrees cover it too.
    write("wide.tavol", "29.7\n21\n1\nimage|q.png|0;1000;0;1000|false|0;0;0;0|false|0\nz order\n0\n");
    write("turned.tavol", "29.7\n21\n1\nimage|q.png|-5e7;5e7;-5e7;5e7|false|0;0;0;0|true|90\nz order\n0\n");
    write("angle.tavol", "29.7\n21\n1\nimage|q.png|0;21;0;29.7|false|0;0;0;0|true|1e308\nz order\n0\n");
    const QImage wide = render(path("wide.tavol"));
    ASSERT_EQ(wide.size(), QSize(2339, 1654));
    for (const QPoint p : {QPoint(0, 0), QPoint(2338, 1653), QPoint(1200, 800)})
        EXPECT_EQ(pixelAt(wide, p.x(), p.y()), kRed) << p.x() << "," << p.y();
    // Its rectangle saturates evenly about the page's corner, so the page shows the very middle of
    // the picture, millions of times enlarged: the bilinear blend of its four quadrants, grey.
    const QImage turned = render(path("turned.tavol"));
    EXPECT_TRUE(near(pixelAt(turned, 100, 100), RGB(128, 128, 128), 6));
    EXPECT_TRUE(near(pixelAt(turned, 2200, 1500), RGB(128, 128, 128), 6));
    // 1e308 degrees is 1e308 mod 360 degrees: drawn, not lost.
    const QImage angle = render(path("angle.tavol"));
    int painted = 0;
    for (int y = 0; y < angle.height(); y += 50)
        for (int x = 0; x < angle.width(); x += 50)
            painted += pixelAt(angle, x, y) != kWhite ? 1 : 0;
    EXPECT_GT(painted, 100);
}

TEST_F(CliHostile, ThousandsOfRecordsRenderInsideTheLimit)
{
    writeSolidPicture(path("red.png").toStdString(), 64, 64, kRed);
    writeSolidPicture(path("green.png").toStdString(), 64, 64, kGreen);
    // 2000 pictures of 9 x 9 cm all over the page, then one green on top at the top-left.
    QByteArray text = "29.7\n21\n2001\n";
    for (int i = 0; i < 2000; ++i) {
        const double left = (i % 20) * 1.0, top = (i / 20 % 12) * 1.0;
        text += "image|red.png|" + QByteArray::number(top) + ";" + QByteArray::number(top + 9) + ";" +
                QByteArray::number(left) + ";" + QByteArray::number(left + 9) + "|false|0;0;0;0|false|0\n";
    }
    text += "image|green.png|0;2;0;2|false|0;0;0;0|false|0\nz order\n2000\n";
    for (int i = 1999; i >= 0; --i)
        text += QByteArray::number(i) + "\n";
    write("many.tavol", text);
    const QImage page = render(path("many.tavol"));
    ASSERT_EQ(page.size(), QSize(2339, 1654));
    EXPECT_EQ(pixelAt(page, 50, 50), kGreen);
    EXPECT_EQ(pixelAt(page, 1000, 1000), kRed);
    EXPECT_EQ(pixelAt(page, 2338, 1653), kWhite); // beyond 28 cm across and 20 cm down
}

TEST_F(CliHostile, MemoryThatRunsOutFailsTheRenderAndKeepsTheOldFile)
{
    if (kSanitized)
        GTEST_SKIP() << "an address-space limit cannot hold a sanitizer's shadow memory";
    writeQuadrantPicture(path("q.png").toStdString(), 40, 40);
    write("page.tavol", "29.7\n21\n1\nimage|q.png|1;5;1;5|false|0;0;0;0|false|0\nz order\n0\n");
    write("kept.jpg", "the previous picture");
    // 16000 x 11313 pixels take 690 MiB: more than the limit leaves.
    const CliRun run = cli({"render", path("page.tavol"), "-o", path("kept.jpg"), "--width", "16000"}, 512 * kMiB);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(("Generation of file " + path("kept.jpg") + " failed\nThere is not enough memory").toUtf8()))
        << run.err.toStdString();
    QFile kept(path("kept.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the previous picture"));
}

TEST_F(CliHostile, DevicesAndFifosAreRefusedWithoutWaiting)
{
    writeQuadrantPicture(path("q.png").toStdString(), 4, 4);
    ASSERT_EQ(::mkfifo(path("fifo.tavol").toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("fifo.png").toLocal8Bit().constData(), 0600), 0);
    write("fed.tavol", "29.7\n21\n1\nimage|fifo.png|1;5;1;5|false|0;0;0;0|false|0\nz order\n0\n");
    struct Case {
        QStringList args;
        int exitCode;
        QString message; // on stderr
        QString out;     // on stdout
    };
    // info lists a picture it cannot read as missing, with why.
    for (const Case& c : {Case{{"info", "/dev/zero"}, 2, "Cannot open the file /dev/zero.", ""},
                          Case{{"info", path("fifo.tavol")}, 2, "Cannot open the file " + path("fifo.tavol"), ""},
                          Case{{"info", path("fed.tavol")}, 0, "", "\"missing\":true,\"reason\":\"It is not a regular file."},
                          Case{{"render", path("fed.tavol"), "-o", path("x.png")}, 1, "Image fifo.png was not found", ""},
                          Case{{"new", "-o", path("x.tavol"), path("fifo.png")}, 1, "Unable to load image file", ""}}) {
        const CliRun run = cli(c.args, 0, 20000);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message.toUtf8())) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.out.toUtf8())) << run.out.toStdString();
    }
}

// Pictures that made every command run for ever or fill the memory for a picture of gigapixels:
// each is refused from its header, fast, and the message says why on its second line, under the
// first line every command has always given; info lists it as missing, with the same reason.
TEST_F(CliHostile, HostilePicturesAreRefusedWithTheirReason)
{
    struct Picture {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Picture> pictures{
        {"xbm.jpg", truncatedXbm(), "The size of a picture in this format cannot be read before it is decoded."},
        {"gif.jpg", gifBytes(30000, 30000, 16, 16), "The picture is too large: more than 268435456 pixels of 32 bits."},
        {"sgi.jpg", sgiBytes(30000, 30000), "The picture is too large: more than 268435456 pixels of 32 bits."},
        {"jp2.jpg", jp2Bytes(64, 64, 65535, 65535), "The picture is too large: more than 268435456 pixels of 32 bits."},
        {"png.png", pngBytes(30000, 30000), "The picture is too large: more than 268435456 pixels of 32 bits."},
    };
    for (const Picture& p : pictures) {
        const QString name = QString::fromLatin1(p.name);
        ASSERT_TRUE(writeFile(path(name).toStdString(), p.bytes));
        write("uses.tavol", "29.7\n21\n1\nimage|" + name.toLatin1() + "|1;5;1;5|false|0;0;0;0|false|0\nz order\n0\n");
        struct Case {
            QStringList args;
            QString first;
        };
        for (const Case& c : {Case{{"new", "-o", path("x.tavol"), path(name)}, "Unable to load image file " + path(name)},
                              Case{{"render", path("uses.tavol"), "-o", path("x.png")},
                                   "Image " + name + " was not found abort loading"}}) {
            const CliRun run = cli(c.args, kLimit, 60000);
            EXPECT_EQ(run.exitCode, 1) << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
            EXPECT_TRUE(run.err.contains((c.first + "\n" + p.reason).toUtf8()))
                << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        }
        const CliRun info = cli({"info", path("uses.tavol")}, kLimit, 60000);
        EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
        EXPECT_TRUE(info.out.contains(QStringLiteral("\"missing\":true,\"reason\":\"%1\"").arg(p.reason).toUtf8()))
            << info.out.toStdString();
    }
}

// A picture the limit allows but the memory cannot hold (2^28 pixels of 24 bits, 768 MiB, in an
// address space of 512 MiB): new and info, which need only its header, work within that memory;
// the render, which decodes it, is refused for what it is: not a missing file, not enough memory.
TEST_F(CliHostile, APictureTheMemoryCannotHoldSaysSo)
{
    if (kSanitized)
        GTEST_SKIP() << "an address-space limit cannot hold a sanitizer's shadow memory";
    ASSERT_TRUE(writeFile(path("deep.png").toStdString(), pngBytes(16384, 16384)));
    write("uses.tavol", "29.7\n21\n1\nimage|deep.png|1;5;1;5|false|0;0;0;0|false|0\nz order\n0\n");
    CliRun run = cli({"new", "-o", path("x.tavol"), path("deep.png")}, 512 * kMiB, 60000);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(path("x.tavol")));
    // Its header is sound: the render fails when it decodes it.
    run = cli({"render", path("uses.tavol"), "-o", path("x.png")}, 512 * kMiB, 60000);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Unable to load image file deep.png: There is not enough memory."))
        << run.err.toStdString();
    run = cli({"info", path("uses.tavol")}, 512 * kMiB, 60000);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("\"picture\":{\"width\":16384,\"height\":16384}")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("\"missing\"")) << run.out.toStdString();
}

TEST_F(CliHostile, PaperBeyondTheLimitIsRefused)
{
    writeQuadrantPicture(path("q.png").toStdString(), 4, 4);
    for (const char* paper : {"1e308x1e308", "1000.5x10", "10x-1", "nanx10"}) {
        const CliRun run = cli({"new", "-o", path("x.tavol"), "--paper", paper, path("q.png")});
        EXPECT_EQ(run.exitCode, 2) << paper;
        EXPECT_TRUE(run.err.contains("--paper")) << paper;
        EXPECT_FALSE(QFile::exists(path("x.tavol"))) << paper;
    }
    ASSERT_EQ(cli({"new", "-o", path("x.tavol"), "--paper", "1000x1000", path("q.png")}).exitCode, 0);
    write("big.tavol", "1000.01\n21\n0\nz order\n");
    const CliRun run = cli({"info", path("big.tavol")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(("File " + path("big.tavol") + " is not a valid composition").toUtf8()));
}

TEST_F(CliHostile, AFileThatHoldsNoCompositionIsRefusedByEveryCommand)
{
    writeQuadrantPicture(path("photo.jpg").toStdString(), 30, 20);
    write("notes.txt", "Dear diary,\nnothing here.\n");
    for (const QString& file : {path("photo.jpg"), path("notes.txt")}) {
        for (const QStringList& args :
             {QStringList{"info", file}, QStringList{"save", file, "-o", path("x.tavol")},
              QStringList{"render", file, "-o", path("x.png")}, QStringList{"print", file, "-o", path("x.pdf")}}) {
            const CliRun run = cli(args);
            EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
            EXPECT_TRUE(run.err.contains(("File " + file + " is not a valid composition").toUtf8()))
                << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // nothing was written
}

// A picture of another image type than a plain bitmap, written with FreeImage: a gradient from
// dark at the left to bright at the right.
void writeTyped(const QString& file, FREE_IMAGE_TYPE type, FREE_IMAGE_FORMAT format)
{
    const int w = 64, h = 32;
    FIBITMAP* dib = FreeImage_AllocateT(type, w, h);
    ASSERT_NE(dib, nullptr);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < w; ++x) {
            const double v = double(x) / (w - 1);
            switch (type) {
            case FIT_UINT16: reinterpret_cast<WORD*>(line)[x] = WORD(v * 65535); break;
            case FIT_FLOAT: reinterpret_cast<float*>(line)[x] = float(v); break;
            case FIT_RGBF: reinterpret_cast<FIRGBF*>(line)[x] = {float(v), float(v), float(v)}; break;
            default: FAIL();
            }
        }
    }
    ASSERT_TRUE(FreeImage_Save(format, dib, file.toLocal8Bit().constData(), 0));
    FreeImage_Unload(dib);
}

TEST_F(CliHostile, PicturesOfOtherImageTypesAreDrawnAndTiffsAreQuiet)
{
    writeTyped(path("grey16.png"), FIT_UINT16, FIF_PNG);
    writeTyped(path("float.tif"), FIT_FLOAT, FIF_TIFF);
    writeTyped(path("colour.hdr"), FIT_RGBF, FIF_HDR);
    for (const QString name : {"grey16.png", "float.tif", "colour.hdr"}) {
        const CliRun made = cli({"new", "-o", path("t.tavol"), path(name)});
        ASSERT_EQ(made.exitCode, 0) << name.toStdString() << ": " << made.err.toStdString();
        EXPECT_TRUE(made.err.isEmpty()) << made.err.toStdString(); // libtiff's chatter stays inside
        const QImage page = render(path("t.tavol"), {"--width", "594"});
        // The picture lies in the middle half of the page: dark at its left, bright at its right.
        const QRgb left = page.pixel(160, 210), right = page.pixel(430, 210);
        EXPECT_LT(qGray(left), 100) << name.toStdString();
        EXPECT_GT(qGray(right), 190) << name.toStdString();
    }
}

TEST_F(CliHostile, QuarterTurnsOfFewBitPicturesTurn)
{
    // A four-bit palette PNG and a one-bit BMP, each dark on its left half and light on its right.
    writePicture(path("halves.png").toStdString(), 40, 20, [](int x, int) { return x < 20 ? kBlack : kWhite; });
    FIBITMAP* dib = FreeImage_Load(FIF_PNG, path("halves.png").toLocal8Bit().constData(), 0);
    ASSERT_NE(dib, nullptr);
    FIBITMAP* four = FreeImage_ConvertTo4Bits(dib);
    FIBITMAP* one = FreeImage_Threshold(dib, 128);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, four, path("four.png").toLocal8Bit().constData(), 0));
    ASSERT_TRUE(FreeImage_Save(FIF_BMP, one, path("one.bmp").toLocal8Bit().constData(), 0));
    ASSERT_EQ(FreeImage_GetBPP(four), 4u);
    FreeImage_Unload(dib);
    FreeImage_Unload(four);
    FreeImage_Unload(one);
    for (const char* name : {"four.png", "one.bmp"}) {
        // Turned once counter-clockwise, the dark half lies at the bottom of a 2 x 4 cm rectangle.
        write("turned.tavol", QByteArray("29.7\n21\n1\nimage|") + name +
                                  "|0;4;0;2|false|0;0;0;0|false|0|1\nz order\n0\n");
        const QImage page = render(path("turned.tavol"), {"--width", "297"}); // 10 pixels a centimetre
        EXPECT_EQ(pixelAt(page, 10, 5), kWhite) << name;
        EXPECT_EQ(pixelAt(page, 10, 35), kBlack) << name;
    }
}

} // namespace
} // namespace tavol
