// What colour management and HEIC photos cost, measured side by side in one run on pictures
// written here (below $TAVOL_BENCH_DIR):
//   - tavol-cli render of the bench page (A4 at 300 dpi, six 24-megapixel photos) when every
//     photo carries an Adobe RGB profile, against the same page of the same photos without one
//     (sRGB): the same JPEG data, only the profile marker added;
//   - the browser's thumbnail of a 12-megapixel HEIC photo (ThumbnailReader::read), against
//     libheif's own decode of that photo to RGB;
//   - tavol-cli print of the bench page at 300 dpi through a printer's profile (a table profile of
//     an output device, as printers' are: 33 steps a side), against the same print in sRGB.
// Each pair is measured in turns, so that both see the same machine; the ratio printed at the end
// is the median of the rounds' own ratios.
#include "BenchPage.h"
#include "BenchPhotos.h"
#include "BenchProcess.h"
#include "BenchTiming.h"
#include "browser/ThumbnailReader.h"
#include "support/ColourPictures.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libheif/heif.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavol;
using namespace tavol::bench;

// The JPEG at from, with an APP2 ICC_PROFILE marker holding profile right after its start, at to.
bool tagJpeg(const std::string& from, const std::string& to, const std::string& profile)
{
    QFile in(QString::fromStdString(from));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray jpeg = in.readAll();
    const size_t length = 2 + 12 + 2 + profile.size();
    QByteArray marker;
    marker.append(char(0xFF)).append(char(0xE2)).append(char(length >> 8)).append(char(length & 0xFF));
    marker.append("ICC_PROFILE", 12).append(char(1)).append(char(1));
    marker.append(profile.data(), qsizetype(profile.size()));
    jpeg.insert(2, marker);
    QFile out(QString::fromStdString(to));
    return out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size();
}

// A HEIC of the JPEG's pixels, as a phone's encoder makes one.
bool writeHeic(const std::string& jpeg, const std::string& heic)
{
    fipImage photo;
    if (!photo.load(jpeg.c_str()) || !photo.convertTo24Bits())
        return false;
    const int w = int(photo.getWidth()), h = int(photo.getHeight());
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), &heif_context_free);
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code != heif_error_Ok)
        return false;
    heif_encoder_set_lossy_quality(encoder, 85);
    heif_encoder_set_parameter_string(encoder, "preset", "fast");
    heif_image* image = nullptr;
    heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, w, h, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < h; ++y) {
        const BYTE* row = photo.getScanLine(unsigned(h - 1 - y));
        for (int x = 0; x < w; ++x) {
            uint8_t* p = plane + ptrdiff_t(y) * stride + 3 * x;
            p[0] = row[3 * x + FI_RGBA_RED], p[1] = row[3 * x + FI_RGBA_GREEN], p[2] = row[3 * x + FI_RGBA_BLUE];
        }
    }
    const bool encoded = heif_context_encode_image(context.get(), image, encoder, nullptr, nullptr).code == heif_error_Ok;
    heif_image_release(image);
    heif_encoder_release(encoder);
    return encoded && heif_context_write_to_file(context.get(), heic.c_str()).code == heif_error_Ok;
}

struct Setup {
    std::string folder, cli, srgbPage, adobePage, heic, printerProfile;
    bool heicMade = false;
};

const Setup& setup()
{
    static const Setup s = [] {
        Setup s;
        s.folder = workFolder();
        s.cli = TAVOL_CLI;
        const std::vector<std::string> photos = benchPhotos(s.folder, "photo24", 6000, 4000, 1000);
        std::vector<std::string> tagged;
        const std::string adobe = testing::adobeRgbProfile();
        for (size_t i = 0; i < photos.size(); ++i) {
            tagged.push_back(s.folder + "/adobe24_" + std::to_string(i) + ".jpg");
            if (!QFileInfo::exists(QString::fromStdString(tagged.back())) && !tagJpeg(photos[i], tagged.back(), adobe))
                std::fprintf(stderr, "cannot write %s\n", tagged.back().c_str());
        }
        s.srgbPage = writeComposition(s.folder + "/page24.tavol", photos, 6000, 4000);
        s.printerProfile = s.folder + "/printer.icc";
        if (!testing::writeFile(s.printerProfile, testing::twoIntentProfile()))
            std::fprintf(stderr, "cannot write %s\n", s.printerProfile.c_str());
        s.adobePage = writeComposition(s.folder + "/adobe24.tavol", tagged, 6000, 4000);
        s.heic = s.folder + "/photo12.heic";
        s.heicMade = QFileInfo::exists(QString::fromStdString(s.heic));
        if (!s.heicMade && heif_have_encoder_for_format(heif_compression_HEVC)) {
            const std::vector<std::string> photos12 = benchPhotos(s.folder, "photo12", 4000, 3000, 2000);
            s.heicMade = writeHeic(photos12.front(), s.heic);
        }
        return s;
    }();
    return s;
}

// One tavol-cli render of a page at 300 dpi; milliseconds, or -1.
double cliRender(const Setup& s, const std::string& page)
{
    const auto start = Clock::now();
    long peak = 0;
    if (runProgram({s.cli, "render", page, "-o", s.folder + "/colour_page.jpg", "--dpi", "300"}, peak) != 0)
        return -1;
    return msSince(start);
}

// One tavol-cli print of the bench page at 300 dpi to a PDF with these further options;
// milliseconds, or -1.
double cliPrint(const Setup& s, const std::vector<std::string>& options)
{
    std::vector<std::string> args{s.cli, "print", s.srgbPage, "-o", s.folder + "/colour_print.pdf", "--dpi", "300"};
    args.insert(args.end(), options.begin(), options.end());
    const auto start = Clock::now();
    long peak = 0;
    if (runProgram(args, peak) != 0)
        return -1;
    return msSince(start);
}

std::vector<double> g_srgb, g_adobe, g_thumbnail, g_libheif, g_plainPrint, g_profilePrint;

// Measures ours against reference (each a run in milliseconds, or -1 when it failed) in turns,
// which goes first changing every round, into the samples given; the iteration's time is ours.
template <typename Ours, typename Reference>
void inTurns(benchmark::State& state, Ours ours, Reference reference, std::vector<double>& oursSamples,
             std::vector<double>& referenceSamples, const char* failed, const char* referenceCounter)
{
    bool oursFirst = false;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = ours();
            b = reference();
        } else {
            b = reference();
            a = ours();
        }
        oursFirst = !oursFirst;
        if (a < 0 || b < 0) {
            state.SkipWithError(failed);
            return;
        }
        oursSamples.push_back(a);
        referenceSamples.push_back(b);
        state.SetIterationTime(a / 1000);
    }
    state.counters[referenceCounter] = median(referenceSamples);
}

void BM_AdobeRgbPageAgainstSrgb(benchmark::State& state)
{
    const Setup& s = setup();
    inTurns(
        state, [&s] { return cliRender(s, s.adobePage); }, [&s] { return cliRender(s, s.srgbPage); }, g_adobe,
        g_srgb, "tavol-cli render failed", "srgb_ms");
}

void BM_PrintThroughAPrinterProfileAgainstSrgb(benchmark::State& state)
{
    const Setup& s = setup();
    inTurns(
        state, [&s] { return cliPrint(s, {"--profile", s.printerProfile, "--sharpen", "standard"}); },
        [&s] { return cliPrint(s, {}); },
        g_profilePrint, g_plainPrint, "tavol-cli print failed", "srgb_ms");
}

// libheif's own decode of the whole photo to interleaved RGB; milliseconds, or -1.
double libheifDecode(const std::string& path)
{
    const auto start = Clock::now();
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), &heif_context_free);
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    bool decoded = heif_context_read_from_file(context.get(), path.c_str(), nullptr).code == heif_error_Ok &&
                   heif_context_get_primary_image_handle(context.get(), &handle).code == heif_error_Ok &&
                   heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code ==
                       heif_error_Ok;
    heif_image_release(image);
    heif_image_handle_release(handle);
    return decoded ? msSince(start) : -1;
}

void BM_HeicThumbnailAgainstLibheif(benchmark::State& state)
{
    const Setup& s = setup();
    if (!s.heicMade) {
        state.SkipWithError("skipped: libheif has no HEVC encoder here to make the HEIC photo");
        return;
    }
    const auto thumbnail = [&s]() -> double {
        const auto start = Clock::now();
        fipImage picture;
        return ThumbnailReader::read(picture, s.heic) ? msSince(start) : -1;
    };
    inTurns(
        state, thumbnail, [&s] { return libheifDecode(s.heic); }, g_thumbnail, g_libheif,
        "the HEIC photo could not be read", "libheif_ms");
}

} // namespace

int main(int argc, char** argv)
{
    FreeImage_Initialise(FALSE);
    benchmark::Initialize(&argc, argv);
    setup();
    benchmark::RegisterBenchmark("adobe_rgb_page_against_srgb", BM_AdobeRgbPageAgainstSrgb)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
    benchmark::RegisterBenchmark("heic_thumbnail_against_libheif", BM_HeicThumbnailAgainstLibheif)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
    benchmark::RegisterBenchmark("print_through_printer_profile_against_srgb", BM_PrintThroughAPrinterProfileAgainstSrgb)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nRatios (medians of the rounds' ratios of this run, %u cores)\n", std::thread::hardware_concurrency());
    printRoundRatio("render of the page in Adobe RGB / the same page in sRGB", g_adobe, g_srgb, 1.10);
    printRoundRatio("12 MP HEIC thumbnail / libheif's own decode of it", g_thumbnail, g_libheif, 1.25);
    printRoundRatio("print through a printer profile, sharpened / in sRGB, plain", g_profilePrint, g_plainPrint, 1.20);
    FreeImage_DeInitialise();
    return 0;
}
