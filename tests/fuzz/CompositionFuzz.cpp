// libFuzzer target of the composition reader (make fuzz). Each input is taken as a .tavol file in
// a folder holding a few small pictures this target writes itself; relative picture names in the
// input find them. For each input:
//   - opened for editing and written back, the file must open again and write back the same text;
//   - opened for one render and rendered small, it must not crash nor take more memory than the
//     run allows (-rss_limit_mb, -malloc_limit_mb).
// The first run seeds an empty corpus folder with compositions of those pictures, among them the
// sample composition's records.
#include "model/CompositionWriter.h"
#include "model/TavolDoc.h"
#include "output/ImageGeneration.h"
#include "platform/FreeImageMessages.h"
#include "platform/RecordingMessageService.h"

#include <FreeImage.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tavol;

std::string g_folder;

void writeFile(const std::string& path, const std::string& text)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// A small picture of four coloured quadrants at the given depth, in the format of the name.
void writePicture(const std::string& name, FREE_IMAGE_FORMAT format, int w, int h, int bpp)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, top = y >= h / 2;
            line[3 * x + FI_RGBA_RED] = BYTE(!right || top ? 255 : 0);
            line[3 * x + FI_RGBA_GREEN] = BYTE(right ? 255 : 0);
            line[3 * x + FI_RGBA_BLUE] = BYTE(!top ? 255 : 0);
        }
    }
    FIBITMAP* out = bpp == 4 ? FreeImage_ConvertTo4Bits(dib) : bpp == 8 ? FreeImage_ConvertTo8Bits(dib) : FreeImage_Clone(dib);
    FreeImage_Save(format, out, (g_folder + "/" + name).c_str(), 0);
    FreeImage_Unload(out);
    FreeImage_Unload(dib);
}

const char* const kSeeds[] = {
    "29.7\n21\n0\nz order\n",
    "29.7\n21\n1\nimage|a.png|5.25;15.75;7.85;21.85|false|0;0;0;0|false|0\nz order\n0\n",
    // The sample composition's records, on these pictures.
    "29.7\n21\n4\nimage|b.jpg|1.5;9.5;1.5;13.5|false|0;0;0;0|false|0\n"
    "image|a.png|1.5;9.5;15;28|true|1;5;2;14|false|0\n"
    "image|c.bmp|10.5;19.5;2;12|false|0;0;0;0|true|12\n"
    "image|d.tif|10.5;19;16;22|false|0;0;0;0|false|0|1\nz order\n2\n3\n1\n0\n",
    "21 29.7 2\nimage|a.png|-3;40;-2;30|true|0;6;0;8|true|-1e9\r\nimage|c.bmp|1;2;3;4|false|9;9;9;9|false|0|3\r\n"
    "z order\r\n1 0\r\n",
    "10\n5\n1\nimage|d.tif|0;1000;0;1000|false|0;0;0;0|true|90|2\nz order\n0\n",
};

// Writes the seeds into the first folder named on the command line when it is empty.
void seedCorpus(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        DIR* dir = opendir(argv[i]);
        if (!dir)
            return;
        bool empty = true;
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                empty = false;
        closedir(dir);
        if (empty) {
            int n = 0;
            for (const char* seed : kSeeds)
                writeFile(std::string(argv[i]) + "/seed" + std::to_string(n++) + ".tavol", seed);
        }
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FreeImage_Initialise(FALSE);
    FreeImageMessages::install();
    char folder[] = "/tmp/tavol-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    g_folder = folder;
    writePicture("a.png", FIF_PNG, 8, 6, 24);
    writePicture("b.jpg", FIF_JPEG, 16, 12, 24);
    writePicture("c.bmp", FIF_BMP, 6, 8, 4);
    writePicture("d.tif", FIF_TIFF, 5, 7, 8);
    seedCorpus(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = g_folder + "/input.tavol", output = g_folder + "/output.tavol";
    writeFile(input, std::string(reinterpret_cast<const char*>(data), size));
    RecordingMessageService messages;
    {
        CTavolDoc doc(messages);
        doc.setLoadThreads(1);
        if (doc.OnOpenDocument(input) && !doc.openedFromForeignFile() && doc.OnSaveDocument(output)) {
            const std::string written = CompositionWriter::text(doc, g_folder);
            CTavolDoc again(messages);
            again.setLoadThreads(1);
            if (!again.OnOpenDocument(output) || CompositionWriter::text(again, g_folder) != written) {
                std::fprintf(stderr, "written back, the composition reads differently:\n%s\n", written.c_str());
                std::abort();
            }
        }
    }
    CTavolDoc render(messages);
    render.setLoadThreads(2);
    render.setRenderOnly([](double, double, int& w, int& h) {
        w = 64;
        h = 45;
        return true;
    });
    if (render.OnOpenDocument(input)) {
        std::string failure;
        renderPage(render, {64, 45}, &failure);
    }
    return 0;
}
