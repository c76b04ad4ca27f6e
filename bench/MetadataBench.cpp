// What reading photos' metadata for captions costs: readPhotoMetadata and captionFieldsOf over 300
// small JPEGs with EXIF, XMP and IPTC, against a bare Exiv2 loop that opens each file, reads its
// metadata and looks up the same keys. The target is printed at the end.
#include "BenchPhotos.h"
#include "FastestReporter.h"

#include "model/CaptionTemplate.h"
#include "platform/PhotoMetadata.h"
#include "support/TaggedPictures.h"

// Exiv2 0.27 hands its images out in std::auto_ptr, which C++20 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace tavol;

// The photo count written and read per iteration; the figures line prints it too, so one change
// here moves both sides of the comparison and the printout together.
constexpr int kPhotos = 300;

// 300 JPEGs of 160 x 120 pixels tagged as a camera and a photo manager would, each with a date of
// its own; written once and kept in the benchmarks' folder.
const std::vector<std::string>& photos()
{
    // A function-local static, so the first call writes any missing photos and every later call
    // returns the same paths without touching the disk again.
    static const std::vector<std::string> paths = [] {
        // The result of mkdir is not checked: on later runs the folder already exists, and the
        // fails only show later as photos Exiv2 cannot read.
        const std::string folder = bench::workFolder() + "/metadata300";
        ::mkdir(folder.c_str(), 0755);
        std::vector<std::string> out;
        for (int i = 0; i < kPhotos; ++i) {
            char name[32];
            // Four digits keep the names in order, so photo 7 is "/photo0007.jpg".
            std::snprintf(name, sizeof name, "/photo%04d.jpg", i);
            const std::string path = folder + name;
            struct stat info {};
            // Only a photo that stat cannot find is written; one left by an earlier run is reused
            // as it is.
            if (::stat(path.c_str(), &info) != 0) {
                char date[32];
                // Each photo gets its own date, and the day stays 1 to 28 so that it exists in
                // every month; photo 13 gets "2019:02:14 13:13:00".
                std::snprintf(date, sizeof date, "2019:%02d:%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24,
                              i % 60);
                // Tagged under another name first: an interrupted run leaves no half-tagged photo.
                const std::string part = path + ".part.jpg";
                testing::writeTaggedPicture(
                    part, 160, 120,
                    testing::joinedTags(testing::cameraTags(),
                                        {{"Exif.Photo.DateTimeOriginal", date},
                                         {"Exif.Image.ImageDescription", "A harbour at dusk"},
                                         {"Xmp.dc.title", "Boats " + std::to_string(i)},
                                         {"Iptc.Application2.Caption", "Harbour at dusk"}}));
                // Moves the finished photo into place under its real name; the result of the
                // rename is not checked.
                std::rename(part.c_str(), path.c_str());
            }
            // Every path is listed, whether it was written now or found on disk.
            out.push_back(path);
        }
        return out;
    }();
    return paths;
}

void BM_CaptionFields(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& path : photos()) {
            // Both steps are timed together, as the caption code uses them, and date and title
            // lengths are summed so that the work cannot be dropped.
            const CaptionFields fields = captionFieldsOf(path, readPhotoMetadata(path));
            bytes += fields.date.size() + fields.title.size();
            benchmark::DoNotOptimize(fields.camera.data());
        }
    }
    // Checked once after the timing: a total of zero means no photo gave a date or a title.
    if (bytes == 0)
        state.SkipWithError("no metadata read");
}

// Exiv2 alone: open, read, and the keys readPhotoMetadata looks up, each value as text.
void BM_Exiv2(benchmark::State& state)
{
    // Keeps Exiv2's warnings from printing while the loop is timed.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    const char* exifKeys[] = {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime",
                              "Exif.Image.Make",            "Exif.Image.Model",             "Exif.Photo.ExposureTime",
                              "Exif.Photo.FNumber",         "Exif.Image.XPTitle",           "Exif.Image.ImageDescription",
                              "Exif.Photo.UserComment"};
    const char* xmpKeys[] = {"Xmp.dc.title", "Xmp.dc.description"};
    const char* iptcKeys[] = {"Iptc.Application2.ObjectName", "Iptc.Application2.Caption"};
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& path : photos()) {
            try {
                Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
                Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
                image->readMetadata();
                const Exiv2::ExifData& exif = image->exifData();
                for (const char* key : exifKeys) {
                    const auto it = exif.findKey(Exiv2::ExifKey(key));
                    if (it != exif.end())
                        bytes += it->toString().size();
                }
                // Exiv2's lens and ISO lookups return an iterator into the EXIF data, and print
                // renders the value as readable text rather than the raw value.
                for (const auto it : {Exiv2::lensName(exif), Exiv2::isoSpeed(exif)})
                    if (it != exif.end())
                        bytes += it->print(&exif).size();
                for (const char* key : xmpKeys) {
                    const auto it = image->xmpData().findKey(Exiv2::XmpKey(key));
                    if (it != image->xmpData().end())
                        bytes += it->toString().size();
                }
                for (const char* key : iptcKeys) {
                    const auto it = image->iptcData().findKey(Exiv2::IptcKey(key));
                    if (it != image->iptcData().end())
                        bytes += it->toString().size();
                }
                // The pixel size is added to the total so that reading it is part of the measured
                // work.
                bytes += size_t(image->pixelWidth() + image->pixelHeight());
            } catch (const Exiv2::AnyError&) {
                // The error marks the benchmark, but the loop carries on with the remaining
                // photos.
                state.SkipWithError("Exiv2 could not read a photo");
            }
        }
    }
    // Keeps the summed sizes in use, so the lookups above stay in the measured code.
    benchmark::DoNotOptimize(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    // Calling it here keeps writing the 300 files out of the first timed iteration.
    photos(); // written before any timing
    tavol::bench::initialiseInterleaved(argc, argv);
    using tavol::bench::fastest;
    // Five passes over all photos make one repetition, and the "min" statistic keeps the fastest
    // of the ten repetitions.
    benchmark::RegisterBenchmark("caption_fields_300_jpegs", BM_CaptionFields)->Unit(benchmark::kMillisecond)
        ->UseRealTime()->Iterations(5)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("exiv2_read_300_jpegs", BM_Exiv2)->Unit(benchmark::kMillisecond)->UseRealTime()
        ->Iterations(5)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

    tavol::bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double oursMs = reporter.ms("caption_fields_300_jpegs"), exiv2Ms = reporter.ms("exiv2_read_300_jpegs");
    std::printf("\nTargets (fastest repetitions of this run, %u cores)\n", std::thread::hardware_concurrency());
    const char* what = "metadata of 300 JPEGs: caption fields / Exiv2's own read";
    // The ratio is shown only when both sides were measured; for example, 36 ms against 30 ms
    // gives 1.2, which still meets the target.
    if (oursMs > 0 && exiv2Ms > 0)
        std::printf("  %-58s %8.2f   target %-8s %s\n", what, oursMs / exiv2Ms, "<= 1.2",
                    oursMs / exiv2Ms <= 1.2 ? "met" : "NOT MET");
    else
        std::printf("  %-58s not measured\n", what);
    std::printf("  figures: caption fields %.2f ms, Exiv2 %.2f ms for %d photos\n", oursMs, exiv2Ms, kPhotos);
    return 0;
}
