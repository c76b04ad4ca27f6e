// Output's resampling and sharpening, measured side by side in one run:
//   - the Catmull-Rom resampler (resampleTo) against the averaging one output used before (Qt's
//     smooth scaling), on the same photos reduced 2.7 and 1.6 times, the bench page's own
//     reduction (a photo decoded at a quarter to 1500 x 1000, resampled to its 9 x 6 cm at 300
//     dpi), and enlarged 1.5 times; one thread each, as the decoding threads run them;
//   - both on a zone plate reduced 2.7 and 1.6 times and enlarged 1.5 times: how far each result is
//     from the ideal one (ChartError), printed beside the ratios;
//   - tavol-cli print of the bench page with standard sharpening for matte paper against the same
//     print without.
// Each pair is measured in turns, so that both see the same machine; a ratio is the median of the
// rounds' own ratios.
#include "BenchPage.h"
#include "BenchPhotos.h"
#include "BenchProcess.h"
#include "BenchTiming.h"
#include "model/PictureDecoding.h"
#include "support/ResamplingChart.h"

#include <FreeImagePlus.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavol;
using namespace tavol::bench;

struct Case {
    const char* name;
    int fromW, fromH, toW, toH;
};

// The photos' sizes as decoded and the sizes they are resampled to.
const Case kCases[] = {
    {"24 MP reduced 2.7 times", 6000, 4000, 2222, 1481},
    {"24 MP reduced 1.6 times", 6000, 4000, 3750, 2500},
    {"bench page: 1500 x 1000 to 9 x 6 cm at 300 dpi", 1500, 1000, 1063, 709},
    {"2000 x 1333 enlarged 1.5 times", 2000, 1333, 3000, 2000},
};

struct Setup {
    std::string folder, cli, page;
    std::vector<fipImage> sources; // one per case, 24 bits as photos are decoded
};

const Setup& setup()
{
    static const Setup s = [] {
        Setup s;
        s.folder = workFolder();
        s.cli = benchCli(TAVOL_CLI);
        s.page = writeBenchPage24(s.folder);
        const std::vector<std::string> photos = benchPhotos(s.folder, "photo24", 6000, 4000, 1000);
        fipImage photo;
        if (!photo.load(photos.front().c_str()))
            std::fprintf(stderr, "cannot read %s\n", photos.front().c_str());
        for (const Case& c : kCases) {
            fipImage source(photo);
            if (int(source.getWidth()) != c.fromW || int(source.getHeight()) != c.fromH)
                source.rescale(unsigned(c.fromW), unsigned(c.fromH), FILTER_BILINEAR);
            s.sources.push_back(source);
        }
        return s;
    }();
    return s;
}

// Every case resampled once by one of the two; milliseconds.
template <typename Resample>
double allCases(const Setup& s, Resample resample)
{
    double ms = 0;
    for (size_t k = 0; k < std::size(kCases); ++k) {
        fipImage picture(s.sources[k]);
        const auto start = Clock::now();
        resample(picture, kCases[k].toW, kCases[k].toH);
        ms += msSince(start);
        benchmark::DoNotOptimize(picture.accessPixels());
    }
    return ms;
}

const auto catmullRom = [](fipImage& picture, int w, int h) { resampleTo(picture, w, h); };
const auto averaging = [](fipImage& picture, int w, int h) { picture = testing::smoothScaled(picture, w, h); };

std::vector<double> g_ours, g_before;

void BM_CatmullRomAgainstAveraging(benchmark::State& state)
{
    const Setup& s = setup();
    bool oursFirst = false;
    for (auto _ : state) {
        double ours = 0, before = 0;
        inTurns(
            oursFirst, [&] { return allCases(s, catmullRom); }, [&] { return allCases(s, averaging); }, ours, before);
        g_ours.push_back(ours);
        g_before.push_back(before);
        state.SetIterationTime(ours / 1000);
    }
    state.counters["averaging_ms"] = median(g_before);
}

// One tavol-cli print of the bench page at 300 dpi, with the words given; milliseconds, or -1.
double cliPrint(const Setup& s, const std::vector<std::string>& more)
{
    std::vector<std::string> args{s.cli, "print", s.page, "-o", s.folder + "/sharpened_page.pdf", "--dpi", "300"};
    args.insert(args.end(), more.begin(), more.end());
    const auto start = Clock::now();
    long peak = 0;
    if (runProgram(args, peak) != 0)
        return -1;
    return msSince(start);
}

std::vector<double> g_sharpened, g_plain;

void BM_SharpenedPrintAgainstPlain(benchmark::State& state)
{
    const Setup& s = setup();
    const std::vector<std::string> sharpened{"--sharpen", "standard", "--paper-finish", "matte"};
    bool sharpenedFirst = false;
    for (auto _ : state) {
        double with = 0, without = 0;
        inTurns(
            sharpenedFirst, [&] { return cliPrint(s, sharpened); }, [&] { return cliPrint(s, {}); }, with, without);
        if (with < 0 || without < 0) {
            state.SkipWithError("tavol-cli print failed");
            return;
        }
        g_sharpened.push_back(with);
        g_plain.push_back(without);
        state.SetIterationTime(with / 1000);
    }
    state.counters["plain_ms"] = median(g_plain);
}

// The chart's errors of both resamplers, one line per case.
void printChartErrors()
{
    constexpr int kChart = 1200;
    const fipImage chart = testing::zonePlate(kChart);
    struct ChartCase {
        const char* name;
        int size;
    } cases[] = {{"reduced 2.7 times", 444}, {"reduced 1.6 times", 750}, {"enlarged 1.5 times", 1800}};
    std::printf("\nZone plate of %d x %d pixels, error against the ideal resampling (RMS, levels of 255)\n", kChart,
                kChart);
    std::printf("  %-20s %-12s %10s %10s %10s\n", "", "", "pass band", "aliasing", "total");
    for (const ChartCase& c : cases) {
        fipImage ours(chart);
        resampleTo(ours, c.size, c.size);
        const fipImage before = testing::smoothScaled(chart, c.size, c.size);
        for (const auto& [who, picture] : {std::pair{"Catmull-Rom", static_cast<const fipImage*>(&ours)}, std::pair{"averaging", &before}}) {
            const testing::ChartError e = testing::chartError(*picture, kChart);
            std::printf("  %-20s %-12s %10.2f %10.2f %10.2f\n", c.name, who, e.passBand, e.stopBand, e.total);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    FreeImage_Initialise(FALSE);
    benchmark::Initialize(&argc, argv);
    setup();
    benchmark::RegisterBenchmark("catmull_rom_against_averaging", BM_CatmullRomAgainstAveraging)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
    benchmark::RegisterBenchmark("sharpened_print_against_plain", BM_SharpenedPrintAgainstPlain)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printChartErrors();
    std::printf("\nRatios (medians of the rounds' ratios of this run, %u cores)\n", std::thread::hardware_concurrency());
    printRoundRatio("Catmull-Rom resampling / averaging, the same four pictures", g_ours, g_before, 1.30, 62);
    printRoundRatio("print of the bench page sharpened (standard, matte) / plain", g_sharpened, g_plain, 1.20, 62);
    FreeImage_DeInitialise();
    return 0;
}
