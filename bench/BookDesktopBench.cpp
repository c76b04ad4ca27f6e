// What a book of pages costs the desktop: a composition of 40 pages of four 24-megapixel JPEGs
// each (160 photos, six distinct ones linked under 160 names), opened by the whole desktop program
// on a 1920 x 1080 off-screen screen. Each open runs in a process of its own (this program started
// again with --child), so that its peak memory (VmHWM) is its own. Measured in the same run:
//   - from the start of the process until page 1 is drawn, against `tavol-cli render` of page 1
//     at the page view's pixel size;
//   - the peak memory once the page list holds a thumbnail of every page, against 400 MB;
//   - going to the next page until it is drawn, against `tavol-cli render` of that page alone (a
//     one-page composition written of it) at the same size.
// The ratios are printed at the end.
#include "DesktopChild.h"

#include "app/ChildFrame.h"
#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/RecordingMessageService.h"
#include "view/PageList.h"
#include "view/TavolView.h"

#include <FreeImage.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavol;
using namespace tavol::bench;

constexpr int kPages = 40, kPerPage = 4;
// The pages gone to after page 1, each timed.
constexpr int kNextPages = 3;

// ---- the child: the desktop program with the book open -------------------------------------------

bool pageDrawnReady(const CTavolDoc& doc)
{
    if (doc.picturesLoading() > 0 || doc.picturesDecoding() > 0)
        return false;
    for (const auto& object : doc.page().objects())
        if (object->GetType() == "image" && !static_cast<const CDrawableImage&>(*object).hasPicture())
            return false;
    return true;
}

void waitUntil(const std::function<bool()>& done, const QDeadlineTimer& deadline)
{
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// Prints "drawn PAGE_W PAGE_H", then "filled FILL_MS PEAK_KB" once every page has its thumbnail,
// then "next MS" per page gone to, then "peak PEAK_KB".
int child(int argc, char** argv, const std::string& composition)
{
    DesktopChild program(argc, argv, composition);
    if (!program.ok())
        return 1;
    CTavolDoc& doc = *program.frame().activeDocument();
    CTavolView* view = program.frame().activeView();
    PageList* list = program.frame().activeChild()->pageList();
    const QDeadlineTimer deadline(600000);
    waitUntil([&] { return pageDrawnReady(doc); }, deadline);
    view->viewport()->repaint();
    std::printf("drawn %d %d\n", view->pageRect().width(), view->pageRect().height());
    std::fflush(stdout);

    const Clock::time_point filling = Clock::now();
    waitUntil([&] { return list->thumbnails().pending() == 0; }, deadline);
    std::printf("filled %.0f %lld\n", msSince(filling), statusKb("VmHWM"));
    std::fflush(stdout);

    for (int k = 0; k < kNextPages; ++k) {
        const Clock::time_point next = Clock::now();
        program.frame().routeCommand(ID_PAGE_NEXT);
        waitUntil([&] { return pageDrawnReady(doc); }, deadline);
        view->viewport()->repaint();
        std::printf("next %.1f\n", msSince(next));
        // The page list draws the page left behind from its copies; let it settle between pages.
        waitUntil([&] { return list->thumbnails().pending() == 0; }, deadline);
    }
    std::printf("peak %lld\n", statusKb("VmHWM"));
    std::fflush(stdout);
    return deadline.hasExpired() ? 1 : 0;
}

// ---- the parent --------------------------------------------------------------------------------

struct Run {
    double drawnMs = -1, fillMs = 0;
    int pageW = 0, pageH = 0;
    double filledPeakMb = 0, peakMb = 0;
    std::vector<double> nextMs;
};

QString g_platform;

Run openInChild(const std::string& composition)
{
    Run run;
    const QByteArray out = runChild(g_platform, {"--child", QString::fromStdString(composition)}, run.drawnMs);
    if (std::sscanf(out.constData(), "drawn %d %d", &run.pageW, &run.pageH) != 2)
        run.drawnMs = -1;
    long long kb = 0;
    if (const int at = out.indexOf("filled"); at >= 0 && std::sscanf(out.constData() + at, "filled %lf %lld", &run.fillMs, &kb) == 2)
        run.filledPeakMb = kb / 1024.0;
    for (int at = out.indexOf("next"); at >= 0; at = out.indexOf("next", at + 1)) {
        double ms = 0;
        if (std::sscanf(out.constData() + at, "next %lf", &ms) == 1)
            run.nextMs.push_back(ms);
    }
    if (const int at = out.indexOf("peak"); at >= 0 && std::sscanf(out.constData() + at, "peak %lld", &kb) == 1)
        run.peakMb = kb / 1024.0;
    return run;
}

double cliRender(const std::string& composition, int width)
{
    // Page 1 of a book, the page the desktop shows first.
    return cliRenderAtWidth(composition, width, "pages_cli_render.png", {"--page", "1"});
}

bool writeText(const std::string& path, const std::string& text)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// The book: page p holds photos 4p to 4p + 3 in a 2 x 2 grid of 13 x 9 cm cells on A4 landscape.
// Written from pictures' headers only. Also writes each page to be timed alone as a one-page
// composition beside it (pages_one_N.tavol for page index N); false when a file could not be made.
bool writeBook(const std::string& folder, const std::vector<std::string>& photos, std::string& book,
               std::vector<std::string>& onePages)
{
    RecordingMessageService quiet;
    CTavolDoc doc(quiet);
    doc.setHeadersOnly(true);
    if (!doc.OnNewDocument())
        return false;
    for (int p = 0; p < kPages; ++p) {
        if (p > 0)
            doc.newPage();
        for (int k = 0; k < kPerPage; ++k) {
            if (!doc.addImage(photos[size_t(p * kPerPage + k)]))
                return false;
            const double left = 1.2 + (k % 2) * 14.0, top = 1.0 + (k / 2) * 10.0;
            doc.page().objectAt(k)->m_position = {top, top + 9.0, left, left + 13.5};
        }
    }
    doc.setCurrentPage(0);
    book = folder + "/pages40.tavol";
    std::string error;
    if (!CompositionWriter::write(doc, book, error))
        return false;
    for (int n = 1; n <= kNextPages; ++n) {
        onePages.push_back(folder + "/pages_one_" + std::to_string(n) + ".tavol");
        if (!writeText(onePages.back(), CompositionWriter::text(doc, folder, false, n)))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, argv[2]);

    QCoreApplication application(argc, argv);
    FreeImage_Initialise(FALSE);
    const std::string folder = workFolder();
    g_platform = benchScreen("pages_screen.json");

    const std::vector<std::string> photos = linkedPhotoFolder("pages24", kPages * kPerPage, 6000, 4000, 6);
    std::string book;
    std::vector<std::string> onePages;
    if (!writeBook(folder, photos, book, onePages)) {
        std::printf("the bench book could not be written\n");
        return 1;
    }

    // Three rounds, each side by side.
    std::vector<double> drawn, cliFirst, filledPeak, peak, fill, nextRatio, next, cliNext;
    for (int round = 0; round < 3; ++round) {
        const Run run = openInChild(book);
        if (run.drawnMs < 0 || int(run.nextMs.size()) != kNextPages) {
            std::printf("the desktop did not open the bench book\n");
            return 1;
        }
        const double first = cliRender(book, run.pageW);
        if (first < 0) {
            std::printf("tavol-cli render failed\n");
            return 1;
        }
        drawn.push_back(run.drawnMs);
        cliFirst.push_back(first);
        filledPeak.push_back(run.filledPeakMb);
        peak.push_back(run.peakMb);
        fill.push_back(run.fillMs);
        std::printf("round %d: page 1 drawn %.0f ms, tavol-cli render of page 1 %.0f ms at %d px; list filled in %.0f ms "
                    "(peak %.0f MB, %.0f MB after the next pages);",
                    round + 1, run.drawnMs, first, run.pageW, run.fillMs, run.filledPeakMb, run.peakMb);
        for (int n = 0; n < kNextPages; ++n) {
            const double alone = cliRender(onePages[size_t(n)], run.pageW);
            if (alone < 0) {
                std::printf("\ntavol-cli render of a page alone failed\n");
                return 1;
            }
            next.push_back(run.nextMs[size_t(n)]);
            cliNext.push_back(alone);
            nextRatio.push_back(run.nextMs[size_t(n)] / alone);
            std::printf(" page %d %.0f ms / alone %.0f ms;", n + 2, run.nextMs[size_t(n)], alone);
        }
        std::printf("\n");
    }
    const double d = median(drawn), c = median(cliFirst), f = median(filledPeak), p = median(peak);
    std::printf("\nRatios (medians of this run, %u cores; %d pages of %d x 24 MP)\n", std::thread::hardware_concurrency(),
                kPages, kPerPage);
    ratioLine("page 1 drawn by the desktop / tavol-cli render of page 1", d / c, "<= 1.5", d / c <= 1.5);
    std::printf("  %-62s %8.0f   target %-8s %s\n", "peak memory with the page list filled (MB)", f, "<= 400",
                f <= 400 ? "met" : "NOT MET");
    std::printf("  %-62s %8.0f   target %-8s %s\n", "peak memory after going to the next pages (MB)", p, "<= 400",
                p <= 400 ? "met" : "NOT MET");
    const double n = median(nextRatio);
    ratioLine("next page drawn / tavol-cli render of that page alone", n, "<= 1.5", n <= 1.5);
    std::printf("  figures: page 1 %.0f ms, cli %.0f ms; list filled in %.0f ms; next page %.0f ms, alone %.0f ms\n", d,
                c, median(fill), median(next), median(cliNext));
    FreeImage_DeInitialise();
    return 0;
}
