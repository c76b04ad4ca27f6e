// What opening a real photo set costs the desktop: a composition of twenty 24-megapixel JPEGs
// (six distinct photos repeated, two of them turned a quarter, one cropped, one rotated) on A4
// landscape, opened by the whole desktop program on a 1920 x 1080 off-screen screen, from the
// start of the process until every picture is drawn on the page. Each open runs in a process of
// its own (this program started again with --child), so that its peak memory (VmHWM) is its own.
// Measured in the same run:
//   - the desktop open against `tavol-cli render` of the same composition at the page view's
//     pixel size (the same decoding work), and against the open as it was before pictures were
//     held at the size they are shown (every picture decoded whole: TAVOL_BENCH_FULL_OPEN);
//   - its peak memory, against 400 MB and against the same open of twenty 1-megapixel photos plus
//     the reduced copies' own size;
//   - a sharper copy of one 24-megapixel picture asked for as zooming to 1:1 does, from the ask
//     until it is held, against one whole decode of that picture; and the longest repaint of the
//     page meanwhile, the page being painted anew every 40 ms (no paint waits for it);
//   - what 1,000 moves of its pictures, each one undo step, add to the heap, against 1 MB.
// The ratios are printed at the end.
#include "DesktopChild.h"

#include "model/DrawableImage.h"
#include "model/PictureLoader.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "view/TavolView.h"

#include <FreeImagePlus.h>
#include <malloc.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavol;
using namespace tavol::bench;

constexpr int kPhotos = 20;

// A 5 x 4 grid of 5.4 x 4.2 cm cells on A4 landscape; photo i is photos[i].
std::string writeComposition(const std::string& path, const std::vector<std::string>& photos, int w, int h)
{
    std::string text = "29.7\n21\n" + std::to_string(kPhotos) + "\n";
    for (int i = 0; i < kPhotos; ++i) {
        const int col = i % 5, row = i / 5;
        const double left = 0.6 + col * 5.8, top = 0.9 + row * 5.0;
        const bool turned = i == 3 || i == 11;
        const double cw = turned ? 2.8 : 5.4, ch = turned ? 4.2 : 3.6;
        const bool cropped = i == 7, rotated = i == 13;
        char line[700];
        std::snprintf(line, sizeof line, "image|%s|%g;%g;%g;%g|%s|%d;%d;%d;%d|%s|%g|%d\n", photos[size_t(i)].c_str(),
                      top, top + ch, left, left + cw, cropped ? "true" : "false", cropped ? h / 4 : 0,
                      cropped ? h * 3 / 4 : 0, cropped ? w / 4 : 0, cropped ? w * 3 / 4 : 0, rotated ? "true" : "false",
                      rotated ? 12.0 : 0.0, turned ? 1 : 0);
        text += line;
    }
    text += "z order\n";
    for (int i = 0; i < kPhotos; ++i)
        text += std::to_string(i) + "\n";
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), qint64(text.size()));
    return path;
}

// ---- the child: one open of the desktop program ------------------------------------------------

double heldBytes(const CTavolDoc& doc)
{
    double bytes = 0;
    for (int i = 0; i < doc.page().getObjectCount(); ++i) {
        const auto& image = static_cast<const CDrawableImage&>(*doc.page().objectAt(i));
        for (const fipImage* p : {&image.image(), &image.croppedImage(), &image.displayImage(), &image.displayCroppedImage()})
            bytes += double(p->getWidth()) * p->getHeight() * 4;
    }
    return bytes;
}

// Prints "drawn PAGE_W PAGE_H HELD_BYTES PEAK_KB" once every picture is drawn; with sharper, then
// "sharper ASK_MS DECODE_MS LONGEST_PAINT_MS".
int child(int argc, char** argv, const std::string& composition, bool sharper)
{
    DesktopChild program(argc, argv, composition);
    if (!program.ok())
        return 1;
    CTavolDoc& doc = *program.frame().activeDocument();
    CTavolView* view = program.frame().activeView();
    const QDeadlineTimer deadline(120000);
    while (doc.picturesLoading() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    view->viewport()->repaint(); // every picture drawn
    std::printf("drawn %d %d %.0f %lld\n", view->pageRect().width(), view->pageRect().height(), heldBytes(doc),
                statusKb("VmHWM"));
    std::fflush(stdout);
    if (sharper) {
        const auto& image = static_cast<const CDrawableImage&>(*doc.page().objectAt(0));
        const unsigned before = image.image().getWidth();
        const Clock::time_point ask = Clock::now();
        doc.requestSharperCopy(0, image.trueWidth(), image.trueHeight());
        double longest = 0;
        // The page is painted anew every 40 ms meanwhile, as while the user scrolls the zoomed page.
        while (image.image().getWidth() == before && !deadline.hasExpired()) {
            const Clock::time_point paint = Clock::now();
            view->invalidateCache();
            view->viewport()->repaint();
            longest = std::max(longest, msSince(paint));
            const QDeadlineTimer frame(40);
            while (image.image().getWidth() == before && !frame.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(std::max<qint64>(1, frame.remainingTime())));
        }
        const double asked = msSince(ask);
        fipImage whole;
        const Clock::time_point decode = Clock::now();
        PictureLoader::load(whole, image.location(), PictureLoader::Orientation::AsStored);
        std::printf("sharper %.1f %.1f %.1f\n", asked, msSince(decode), longest);
    }
    {
        // The undo history of 1,000 drags: each a step of its own, as a drag pushes on release.
        // The heap in use, not VmHWM: the steps are small beside the pictures' peak.
        QCoreApplication::processEvents();
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 1000; ++i) {
            doc.beginChange();
            // Each picture back and forth, so that no move is stopped by the paper's edge.
            doc.page().objectAt(i % doc.page().getObjectCount())->MoveBy((i / doc.page().getObjectCount()) % 2 ? 0.1 : -0.1, 0.05);
            doc.commitChange(QStringLiteral("Move picture"));
        }
        const size_t after = mallinfo2().uordblks;
        std::printf("history %d %.0f\n", doc.history().count(), double(after) - double(before));
    }
    return program.messages().texts().empty() ? 0 : 1;
}

// ---- the parent ------------------------------------------------------------------------------------

struct Open {
    double ms = -1;
    int pageW = 0, pageH = 0;
    double held = 0, peakMb = 0;
    double sharperMs = 0, decodeMs = 0, longestPaintMs = 0;
    int steps = 0;
    double historyBytes = -1;
};

QString g_platform;

Open openInChild(const std::string& composition, bool full, bool sharper = false)
{
    QStringList args{"--child", QString::fromStdString(composition)};
    if (sharper)
        args << "--sharper";
    Open open;
    const QByteArray out = runChild(g_platform, args, open.ms, full);
    long long peakKb = 0;
    if (std::sscanf(out.constData(), "drawn %d %d %lf %lld", &open.pageW, &open.pageH, &open.held, &peakKb) != 4)
        open.ms = -1;
    open.peakMb = peakKb / 1024.0;
    if (const int at = out.indexOf("sharper"); at >= 0)
        std::sscanf(out.constData() + at, "sharper %lf %lf %lf", &open.sharperMs, &open.decodeMs, &open.longestPaintMs);
    if (const int at = out.indexOf("history"); at >= 0)
        std::sscanf(out.constData() + at, "history %d %lf", &open.steps, &open.historyBytes);
    return open;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, argv[2], argc >= 4 && std::strcmp(argv[3], "--sharper") == 0);

    QCoreApplication application(argc, argv);
    const std::string folder = workFolder();
    // A desktop-sized screen for the off-screen platform.
    g_platform = benchScreen("open_screen.json");

    const std::vector<std::string> photos24 = photoFolder("open24", kPhotos, 6000, 4000, 6);
    const std::vector<std::string> photos1 = photoFolder("open1", kPhotos, 1224, 816, 6);
    const std::string page24 = writeComposition(folder + "/open24.tavol", photos24, 6000, 4000);
    const std::string page1 = writeComposition(folder + "/open1.tavol", photos1, 1224, 816);

    // Three rounds, each side by side; the full open, which takes seconds, once.
    std::vector<double> desktop, cli, peak24, peak1, held24, sharper, decode, paint, history;
    Open first;
    for (int round = 0; round < 3; ++round) {
        const Open open = openInChild(page24, false, true);
        const Open small = openInChild(page1, false);
        if (open.ms < 0 || small.ms < 0) {
            std::printf("the desktop did not open the bench compositions\n");
            return 1;
        }
        first = open;
        const double render = cliRenderAtWidth(page24, open.pageW, "open_cli_render.png");
        if (render < 0) {
            std::printf("tavol-cli render failed\n");
            return 1;
        }
        desktop.push_back(open.ms);
        cli.push_back(render);
        peak24.push_back(open.peakMb);
        held24.push_back(open.held / (1 << 20));
        peak1.push_back(small.peakMb);
        sharper.push_back(open.sharperMs);
        decode.push_back(open.decodeMs);
        paint.push_back(open.longestPaintMs);
        history.push_back(open.steps == 1000 ? open.historyBytes / (1 << 20) : -1);
        std::printf("round %d: desktop open %.0f ms (peak %.0f MB, copies %.1f MB), 1 MP open peak %.0f MB, "
                    "tavol-cli render %.0f ms at %d px; sharper copy %.0f ms, whole decode %.0f ms, longest paint %.1f ms\n",
                    round + 1, open.ms, open.peakMb, open.held / (1 << 20), small.peakMb, render, open.pageW,
                    open.sharperMs, open.decodeMs, open.longestPaintMs);
    }
    const Open full = openInChild(page24, true);
    std::printf("full-resolution open (every picture decoded whole): %.0f ms, peak %.0f MB\n", full.ms, full.peakMb);

    const double d = median(desktop), c = median(cli);
    std::printf("\nRatios (medians of this run, %u cores; page view %d x %d px on a 1920 x 1080 screen)\n",
                std::thread::hardware_concurrency(), first.pageW, first.pageH);
    ratioLine("desktop open of 20 x 24 MP / tavol-cli render at the view's size", d / c, "<= 1.5", d / c <= 1.5);
    if (full.ms > 0)
        ratioLine("desktop open / the full-resolution open", d / full.ms, "<= 0.2", d / full.ms <= 0.2);
    const double p24 = median(peak24), p1 = median(peak1), h24 = median(held24);
    std::printf("  %-62s %8.0f   target %-8s %s\n", "peak memory with 20 x 24 MP open and shown (MB)", p24, "<= 400",
                p24 <= 400 ? "met" : "NOT MET");
    ratioLine("that peak / (peak with 20 x 1 MP + the copies' own size)", p24 / (p1 + h24), "<= 1.25", p24 / (p1 + h24) <= 1.25);
    const double s = median(sharper), w = median(decode);
    ratioLine("sharper copy of a 24 MP picture at 1:1 / one whole decode", s / w, "<= 1.2", s / w <= 1.2);
    const double hist = median(history);
    std::printf("  %-62s %8.3f   target %-8s %s\n", "1,000 moves as undo steps on the 20 x 24 MP page (MB)", hist,
                "< 1", hist >= 0 && hist < 1 ? "met" : "NOT MET");
    std::printf("  figures: desktop %.0f ms, cli %.0f ms, full open %.0f ms (peak %.0f MB); peaks %.0f / %.0f MB, "
                "copies %.1f MB; sharper %.0f ms, decode %.0f ms, longest paint meanwhile %.1f ms\n",
                d, c, full.ms, full.peakMb, p24, p1, h24, s, w, median(paint));
    return 0;
}
