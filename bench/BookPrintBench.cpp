// What printing a book of pages costs at the command line: tavol-cli print of 40 pages of four
// 24-megapixel photos each (160 photos) at 200 dpi into one PDF, against the 40 pages each printed
// alone from a composition of its own, one process each (target: the book at most 1.15 times the
// sum of the 40), and the book's peak memory, which streaming one page at a time keeps at the size
// of a page whatever the count: the peak above what the program takes before it draws anything
// (tavol-cli save of the book, which loads the same program and reads the same file) at most three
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
        s.cli = benchCli(TAVOL_CLI);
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

// A child's own peak resident memory, in bytes, measured by GNU time (/usr/bin/time), which starts
// it from its own small process: the peak a child started straight from this program reports
// includes this program's own, copied into it when it starts. -1 when it cannot be measured.
long measuredPeak(const std::vector<std::string>& args)
{
    const std::string report = setup().folder + "/pages-peak.txt";
    std::vector<std::string> timed{"/usr/bin/time", "-f", "%M", "-o", report};
    timed.insert(timed.end(), args.begin(), args.end());
    long ignored = 0;
    if (runProgram(timed, ignored) != 0)
        return -1;
    std::FILE* file = std::fopen(report.c_str(), "r");
    long kilobytes = -1;
    if (file) {
        if (std::fscanf(file, "%ld", &kilobytes) != 1)
            kilobytes = -1;
        std::fclose(file);
    }
    return kilobytes > 0 ? kilobytes * 1024 : -1;
}

void BM_PrintBook(benchmark::State& state)
{
    runTimed(state, {setup().cli, "print", setup().book, "-o", setup().folder + "/book40.pdf"});
}

// The 40 pages, each printed alone by a process of its own: one iteration is all of them.
void BM_PrintPagesAlone(benchmark::State& state)
{
    std::vector<std::vector<std::string>> prints;
    for (const std::string& page : setup().pages)
        prints.push_back({setup().cli, "print", page, "-o", setup().folder + "/book40-alone.pdf"});
    runTimed(state, prints);
}

void BM_SaveBook(benchmark::State& state)
{
    runTimed(state, {setup().cli, "save", setup().book, "-o", setup().folder + "/book40-saved.tavol"});
}

} // namespace

int main(int argc, char** argv)
{
    initialiseInterleaved(argc, argv);
    setup();
    FastestReporter reporter;
    runEachOnce({{"cli_print_book_40x4x24MP", BM_PrintBook},
                 {"cli_print_40_pages_alone", BM_PrintPagesAlone},
                 {"cli_save_book_40x4x24MP", BM_SaveBook}},
                2, reporter);

    const double book = reporter.ms("cli_print_book_40x4x24MP"), alone = reporter.ms("cli_print_40_pages_alone");
    std::printf("\nTargets (fastest repetitions of this run, %u cores)\n", std::thread::hardware_concurrency());
    if (book > 0 && alone > 0)
        std::printf("  %-58s %8.3f   target %-8s %s\n", "print of 40 pages / 40 one-page prints", book / alone,
                    "<= 1.15", book / alone <= 1.15 ? "met" : "NOT MET");
    else
        std::printf("  %-58s not measured\n", "print of 40 pages / 40 one-page prints");
    const long bookPeak = measuredPeak({setup().cli, "print", setup().book, "-o", setup().folder + "/book40.pdf"});
    const long onePeak =
        measuredPeak({setup().cli, "print", setup().pages.front(), "-o", setup().folder + "/book40-alone.pdf"});
    const long savePeak =
        measuredPeak({setup().cli, "save", setup().book, "-o", setup().folder + "/book40-saved.tavol"});
    if (bookPeak > 0 && savePeak > 0) {
        const double pages = double(bookPeak - savePeak) / kPageBitmapBytes;
        std::printf("  %-58s %8.3f   target %-8s %s\n", "print of 40 pages, peak above save / one page's bitmap",
                    pages, "<= 3", pages <= 3 ? "met" : "NOT MET");
        std::printf("  %-58s %8.3f\n", "peak of the 40-page print / peak of one page printed alone",
                    double(bookPeak) / double(onePeak));
    } else {
        std::printf("  %-58s not measured (needs GNU time)\n", "print of 40 pages, peak above save / one page's bitmap");
    }
    std::printf("  figures: book %.0f ms, 40 pages alone %.0f ms; peak MB: book %.1f, one page alone %.1f, "
                "save of the book %.1f; one page's bitmap %.1f MB\n",
                book, alone, bookPeak / 1e6, onePeak / 1e6, savePeak / 1e6, kPageBitmapBytes / 1e6);
    return 0;
}
