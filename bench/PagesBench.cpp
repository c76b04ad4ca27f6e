// What printing a book of pages costs at the command line: tavol-cli print of 40 pages of four
// 24-megapixel photos each (160 photos) at 200 dpi into one PDF, against the 40 pages each printed
// alone from a composition of its own, one process each (target: the book at most 1.15 times the
// sum of the 40), and the book's peak memory, which streaming one page at a time keeps at the size
// of a page whatever the count: the peak above what the program takes before it draws anything
// (tavol-cli info of the book, which loads the same program and reads the same file) at most three
// times one page's bitmap (A4 at 200 dpi, 2339 x 1654 pixels of 4 bytes). The photos are written
// once into the bench folder (four distinct ones, the rest hard links). The ratios are printed at
// the end.
#include "BenchPhotos.h"
#include "BenchProcess.h"
#include "BenchRuns.h"
#include "BenchTiming.h"
#include "FastestReporter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavol::bench;

constexpr int kPages = 40, kPerPage = 4;
constexpr double kPageBitmapBytes = 2339.0 * 1654.0 * 4;

struct Setup {
    std::string folder, cli, book;
    std::vector<std::string> pages; // each page alone, a composition of its own
    bool ready = true;
};

bool made(const std::vector<std::string>& args)
{
    long peak = 0;
    return runProgram(args, peak) == 0;
}

const Setup& setup()
{
    static const Setup s = [] {
        Setup s;
        s.folder = workFolder();
        const char* other = std::getenv("TAVOL_BENCH_CLI"); // another build of tavol-cli, to compare
        s.cli = other && *other ? other : TAVOL_CLI;
        const std::vector<std::string> photos = linkedPhotoFolder("pages160", kPages * kPerPage, 6000, 4000, 4);
        // The same grid of two by two on A4 for the book and for each page alone.
        const std::vector<std::string> layout{"--layout", "grid", "--rows", "2", "--cols", "2"};
        s.book = s.folder + "/book40.tavol";
        std::vector<std::string> args{s.cli, "new", "-o", s.book};
        args.insert(args.end(), layout.begin(), layout.end());
        args.insert(args.end(), photos.begin(), photos.end());
        s.ready = made(args);
        for (int page = 0; page < kPages && s.ready; ++page) {
            const std::string alone = s.folder + "/book40-page" + std::to_string(page + 1) + ".tavol";
            std::vector<std::string> one{s.cli, "new", "-o", alone};
            one.insert(one.end(), layout.begin(), layout.end());
            one.insert(one.end(), photos.begin() + page * kPerPage, photos.begin() + (page + 1) * kPerPage);
            s.ready = made(one);
            s.pages.push_back(alone);
        }
        if (!s.ready)
            std::fprintf(stderr, "the book of %d pages could not be made\n", kPages);
        return s;
    }();
    return s;
}

long g_bookPeak = 0, g_onePeak = 0, g_infoPeak = 0;

void BM_PrintBook(benchmark::State& state)
{
    runTimed(state, {setup().cli, "print", setup().book, "-o", setup().folder + "/book40.pdf"}, &g_bookPeak);
}

// The 40 pages, each printed alone by a process of its own: one iteration is all of them.
void BM_PrintPagesAlone(benchmark::State& state)
{
    std::vector<std::vector<std::string>> prints;
    for (const std::string& page : setup().pages)
        prints.push_back({setup().cli, "print", page, "-o", setup().folder + "/book40-alone.pdf"});
    runTimed(state, prints, &g_onePeak);
}

void BM_InfoBook(benchmark::State& state)
{
    runTimed(state, {setup().cli, "info", setup().book}, &g_infoPeak);
}

} // namespace

int main(int argc, char** argv)
{
    initialiseInterleaved(argc, argv);
    setup();
    FastestReporter reporter;
    runEachOnce({{"cli_print_book_40x4x24MP", BM_PrintBook},
                 {"cli_print_40_pages_alone", BM_PrintPagesAlone},
                 {"cli_info_book_40x4x24MP", BM_InfoBook}},
                2, reporter);

    const double book = reporter.ms("cli_print_book_40x4x24MP"), alone = reporter.ms("cli_print_40_pages_alone");
    std::printf("\nTargets (fastest repetitions of this run, %u cores)\n", std::thread::hardware_concurrency());
    if (book > 0 && alone > 0)
        std::printf("  %-58s %8.3f   target %-8s %s\n", "print of 40 pages / 40 one-page prints", book / alone,
                    "<= 1.15", book / alone <= 1.15 ? "met" : "NOT MET");
    else
        std::printf("  %-58s not measured\n", "print of 40 pages / 40 one-page prints");
    if (g_bookPeak > 0 && g_infoPeak > 0) {
        const double pages = double(g_bookPeak - g_infoPeak) / kPageBitmapBytes;
        std::printf("  %-58s %8.3f   target %-8s %s\n", "print of 40 pages, peak above info / one page's bitmap",
                    pages, "<= 3", pages <= 3 ? "met" : "NOT MET");
    } else {
        std::printf("  %-58s not measured\n", "print of 40 pages, peak above info / one page's bitmap");
    }
    std::printf("  figures: book %.0f ms, 40 pages alone %.0f ms; peak MB: book %.1f, one page alone %.1f, "
                "info of the book %.1f; one page's bitmap %.1f MB\n",
                book, alone, g_bookPeak / 1e6, g_onePeak / 1e6, g_infoPeak / 1e6, kPageBitmapBytes / 1e6);
    return 0;
}
