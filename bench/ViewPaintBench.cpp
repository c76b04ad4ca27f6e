// What a pointer move costs in the page view: a paint with a clean page cache (copy the cache,
// draw the one selected picture and its handles) against a paint with a dirty cache (every
// picture drawn again), with twenty 24-megapixel pictures on the page in a 1600 x 1000 view.
// Also a clean paint with one picture, to show that it does not grow with the picture count;
// a scroll step of the same view zoomed in against a paint with a dirty cache at that zoom; and
// a pointer move of a selection drag in the crop dialog over a 24-megapixel picture against one
// over a 1-megapixel picture; and a pointer move of a drag among 100 pictures with snapping on
// against the same move with snapping off; and the paints of the twenty pictures with the soft
// proof on against the same paints without it. The ratios are printed at the end.
#include "crop/CropWnd.h"
#include "model/DrawableObject.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/ColourPictures.h"
#include "support/Pictures.h"
#include "view/TavolView.h"

#include "DesktopBenchProgram.h"

#include <FreeImage.h>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavol;

constexpr int kPictureWidth = 6000, kPictureHeight = 4000; // 24 megapixels
constexpr int kViewWidth = 1600, kViewHeight = 1000;

// A colour gradient of w x h as a BMP, so drawing has real data; aborts when it cannot be written.
void writeGradient(const std::string& path, int w, int h)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < w; ++x) {
            line[3 * x + FI_RGBA_RED] = BYTE(x * 255 / w);
            line[3 * x + FI_RGBA_GREEN] = BYTE(y * 255 / h);
            line[3 * x + FI_RGBA_BLUE] = BYTE((x + y) & 0xff);
        }
    }
    if (!FreeImage_Save(FIF_BMP, dib, path.c_str(), 0))
        std::abort();
    FreeImage_Unload(dib);
}

// One 24-megapixel picture on disk, written once.
const std::string& picturePath()
{
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string p = dir.filePath("photo.bmp").toStdString();
        writeGradient(p, kPictureWidth, kPictureHeight);
        return p;
    }();
    return path;
}

// A small photo for the scenes of many pictures (a hundred 24-megapixel copies would not fit in
// memory): 600 x 400, written once.
const std::string& smallPicturePath()
{
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string p = dir.filePath("small.bmp").toStdString();
        writeGradient(p, 600, 400);
        return p;
    }();
    return path;
}

// A composition of n copies of the picture laid out in a grid of overlapping photos (or, with
// apart, a grid of ten columns whose pictures stand apart, as a page arranged for printing),
// shown in a 1600 x 1000 view with the last one selected, as during a drag.
struct Scene {
    explicit Scene(int n, const std::string& picture = picturePath(), bool apart = false)
    {
        doc.OnNewDocument();
        if (!doc.addImage(picture))
            std::abort();
        for (int i = 1; i < n; ++i)
            doc.duplicateObject(0);
        const double W = doc.getPaperWidth(), H = doc.getPaperHeight();
        for (int i = 0; i < n; ++i) {
            const int columns = apart ? 10 : 5;
            const int col = i % columns, row = i / columns;
            const double left = apart ? col * W / 10 : col * W / 5.5, top = apart ? row * H / 10 : row * H / 4.5;
            const double w = apart ? W / 12 : W / 3.5, h = apart ? H / 12 : H / 3.5;
            doc.page().objectAt(i)->m_position = {top, top + h, left, left + w};
        }
        view = std::make_unique<CTavolView>(&doc);
        view->resize(kViewWidth, kViewHeight);
        view->show();
        // Paints reach the window only once it is exposed; wait for that, a bounded while.
        for (int i = 0; i < 500 && !(view->windowHandle() && view->windowHandle()->isExposed()); ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        view->OnInitialUpdate();
        view->viewport()->repaint();
        // Press on the topmost picture: it is selected and a move drag starts.
        const IntRect r = doc.page().objectAt(doc.page().getZOrder().front())->m_screen_rect;
        press = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QMouseEvent down(QEvent::MouseButtonPress, press, view->viewport()->mapToGlobal(press), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &down);
        view->viewport()->repaint();
    }

    // One pointer move of the drag, one pixel back or forth.
    void move()
    {
        step = -step;
        const QPoint at = press + QPoint(step > 0 ? 1 : 0, 0);
        QMouseEvent event(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }

    RecordingMessageService messages;
    CTavolDoc doc{messages};
    std::unique_ptr<CTavolView> view;
    QPoint press;
    int step = 1;
};

// Made once per picture count; emptied before the application object goes.
std::map<int, std::unique_ptr<Scene>> scenes;
std::unique_ptr<Scene> hundred;

// A pointer move of a drag among 100 pictures and its repaint, with snapping on or off.
void BM_DragAmongHundred(benchmark::State& state, bool snapping)
{
    if (!hundred)
        hundred = std::make_unique<Scene>(100, smallPicturePath(), true);
    hundred->view->setSnapping(snapping);
    for (auto _ : state) {
        hundred->move();
        hundred->view->viewport()->repaint();
    }
    hundred->view->setSnapping(true);
}

Scene& scene(int n)
{
    auto& s = scenes[n];
    if (!s)
        s = std::make_unique<Scene>(n);
    return *s;
}

void BM_PaintCleanCache(benchmark::State& state, int pictures)
{
    Scene& s = scene(pictures);
    for (auto _ : state) {
        s.move();
        s.view->viewport()->repaint();
        if (s.view->cacheDirty())
            state.SkipWithError("the cache was painted again");
    }
}

void BM_PaintDirtyCache(benchmark::State& state, int pictures)
{
    Scene& s = scene(pictures);
    for (auto _ : state) {
        s.move();
        s.view->invalidateCache();
        s.view->viewport()->repaint();
    }
}

// A printer's profile on disk, written once: muted primaries, a warm paper white.
const std::string& printerProfilePath()
{
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string p = dir.filePath("paper.icc").toStdString();
        if (!tavol::testing::writeFile(p, tavol::testing::paperPrinterProfile()))
            std::abort();
        return p;
    }();
    return path;
}

// The paints above with View > Proof colours on: dirty, the page drawn and proofed; clean, the
// proof of the cache shown and the dragged picture proofed where it lies.
void BM_PaintProofed(benchmark::State& state, bool dirty)
{
    Scene& s = scene(20);
    ProofSettings settings;
    settings.output.printerProfile = printerProfilePath();
    s.view->setProofSettings(settings);
    if (!s.view->setProofColours(true)) {
        state.SkipWithError("the proof could not be made");
        return;
    }
    s.view->viewport()->repaint();
    for (auto _ : state) {
        s.move();
        if (dirty)
            s.view->invalidateCache();
        s.view->viewport()->repaint();
        if (!dirty && s.view->cacheDirty())
            state.SkipWithError("the cache was painted again");
    }
    s.view->setProofColours(false);
}

// The view of twenty pictures zoomed in three times, scrolled to the middle, for scrolling.
std::unique_ptr<Scene> zoomed;

Scene& zoomedScene()
{
    if (!zoomed) {
        zoomed = std::make_unique<Scene>(20); // its own view, away from the dragging one
        CTavolView& view = *zoomed->view;
        const QPoint at(kViewWidth / 2, kViewHeight / 2);
        for (int delta : {1200, 380}) { // 2.2 x 1.38: about 3 times
            QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &wheel);
        }
        QApplication::processEvents();
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
        view.viewport()->repaint();
    }
    return *zoomed;
}

// One line down and back, as the wheel or an arrow of the scroll bar does, each with its paint.
void BM_ScrollStep(benchmark::State& state)
{
    Scene& s = zoomedScene();
    QScrollBar* bar = s.view->verticalScrollBar();
    for (auto _ : state) {
        s.step = -s.step;
        bar->setValue(bar->value() + s.step * bar->singleStep());
        s.view->viewport()->repaint();
        if (s.view->cacheDirty())
            state.SkipWithError("the scroll painted the whole cache");
    }
}

void BM_PaintDirtyZoomed(benchmark::State& state)
{
    Scene& s = zoomedScene();
    for (auto _ : state) {
        s.view->invalidateCache();
        s.view->viewport()->repaint();
    }
}

// The crop window of the crop dialog as it opens, over a gradient picture of w x h pixels, with a
// selection being dragged.
struct CropScene {
    CropScene(unsigned w, unsigned h)
    {
        fipImage picture;
        if (!picture.setSize(FIT_BITMAP, w, h, 32))
            std::abort();
        for (unsigned y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(picture.getScanLine(y));
            for (unsigned x = 0; x < w; ++x)
                line[x] = 0xff000000u | ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | ((x + y) & 0xff);
        }
        wnd.resize(606, 528); // the template's picture window at the usual dialog font
        wnd.setPicture(picture);
        wnd.show();
        for (int i = 0; i < 500 && !(wnd.windowHandle() && wnd.windowHandle()->isExposed()); ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        wnd.repaint();
        const IntRect r = wnd.pictureRect();
        start = QPoint(r.left + 10, r.top + 10);
        QMouseEvent down(QEvent::MouseButtonPress, start, wnd.mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&wnd, &down);
    }
    void move()
    {
        step = -step;
        const QPoint at = start + QPoint(300 + step, 200 + step);
        QMouseEvent event(QEvent::MouseMove, at, wnd.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&wnd, &event);
        wnd.repaint();
    }
    CCropWnd wnd;
    QPoint start;
    int step = 1;
};

std::map<int, std::unique_ptr<CropScene>> cropScenes;

void BM_CropDrag(benchmark::State& state, int megapixels)
{
    auto& s = cropScenes[megapixels];
    if (!s)
        s = megapixels == 24 ? std::make_unique<CropScene>(6000, 4000) : std::make_unique<CropScene>(1224, 816);
    for (auto _ : state)
        s->move();
    if (!s->wnd.dragging())
        state.SkipWithError("no selection was being dragged");
}

} // namespace

int main(int argc, char** argv)
{
    const tavol::bench::DesktopBenchProgram program(argc, argv);

    // The machine may be shared: repetitions of the three run interleaved, and each is judged by
    // its fastest repetition, the one least disturbed by other work.
    using tavol::bench::fastest;
    benchmark::RegisterBenchmark("paint_clean_cache_20", BM_PaintCleanCache, 20)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(20)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("paint_clean_cache_1", BM_PaintCleanCache, 1)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(20)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("paint_dirty_cache_20", BM_PaintDirtyCache, 20)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(3)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("paint_dirty_cache_proofed_20", BM_PaintProofed, true)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(3)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("paint_clean_cache_proofed_20", BM_PaintProofed, false)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(20)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("scroll_step_zoomed_20", BM_ScrollStep)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(20)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("paint_dirty_zoomed_20", BM_PaintDirtyZoomed)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(3)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("crop_drag_24mp", BM_CropDrag, 24)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(20)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("crop_drag_1mp", BM_CropDrag, 1)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(20)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("drag_100_snapping", BM_DragAmongHundred, true)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(20)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("drag_100_plain", BM_DragAmongHundred, false)->Unit(benchmark::kNanosecond)
        ->UseRealTime()->Iterations(20)->Repetitions(15)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

    tavol::bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double clean = reporter.ms("paint_clean_cache_20"), dirty = reporter.ms("paint_dirty_cache_20");
    const double cleanOne = reporter.ms("paint_clean_cache_1");
    const double scroll = reporter.ms("scroll_step_zoomed_20"), dirtyZoomed = reporter.ms("paint_dirty_zoomed_20");
    const double crop24 = reporter.ms("crop_drag_24mp"), crop1 = reporter.ms("crop_drag_1mp");
    const double snapped = reporter.ms("drag_100_snapping"), plain = reporter.ms("drag_100_plain");
    const double proofedDirty = reporter.ms("paint_dirty_cache_proofed_20");
    const double proofedClean = reporter.ms("paint_clean_cache_proofed_20");
    auto line = [](const char* what, double value, const char* target, bool met, bool measured) {
        if (!measured)
            std::printf("  %-58s not measured\n", what);
        else
            std::printf("  %-58s %8.2f   target %-8s %s\n", what, value, target, met ? "met" : "NOT MET");
    };
    std::printf("\nRatios (fastest repetitions of this run, %u cores)\n", std::thread::hardware_concurrency());
    line("page view paint, clean cache / dirty cache (20 x 24 MP)", clean / dirty, "<= 0.2", clean <= 0.2 * dirty,
         clean > 0 && dirty > 0);
    line("page view paint, clean cache: 20 pictures / 1 picture", clean / cleanOne, "<= 1.25",
         clean <= 1.25 * cleanOne, clean > 0 && cleanOne > 0);
    line("page view scroll step / dirty paint (zoomed, 20 x 24 MP)", scroll / dirtyZoomed, "<= 0.5",
         scroll <= 0.5 * dirtyZoomed, scroll > 0 && dirtyZoomed > 0);
    line("crop dialog drag repaint: 24 MP picture / 1 MP picture", crop24 / crop1, "<= 2", crop24 <= 2 * crop1,
         crop24 > 0 && crop1 > 0);
    line("drag among 100 pictures, pointer move: snapping / not", snapped / plain, "<= 1.2", snapped <= 1.2 * plain,
         snapped > 0 && plain > 0);
    line("soft-proof repaint / plain repaint (20 x 24 MP)", proofedDirty / dirty, "<= 1.5", proofedDirty <= 1.5 * dirty,
         proofedDirty > 0 && dirty > 0);
    std::printf("  figures: soft proof, paint with a dirty cache %.2f ms, with a clean cache while dragging %.2f ms "
                "(%.2f ms without the proof)\n",
                proofedDirty, proofedClean, clean);
    std::printf("  figures: drag among 100 pictures %.3f ms with snapping, %.3f ms without\n", snapped, plain);
    std::printf("  figures: scroll step %.2f ms, dirty paint zoomed %.2f ms; crop drag %.2f ms (24 MP), %.2f ms (1 MP)\n",
                scroll, dirtyZoomed, crop24, crop1);
    std::printf("  figures: paint in a %d x %d view with a clean cache %.2f ms (20 pictures), %.2f ms (1 picture), "
                "with a dirty cache %.2f ms (20 pictures)\n",
                kViewWidth, kViewHeight, clean, cleanOne, dirty);

    scenes.clear();
    hundred.reset();
    zoomed.reset();
    cropScenes.clear();
    return 0;
}
