// What every picture format FreeImage reads here costs the loader at its worst, each load in a
// child process of its own (its time, its peak memory, whether it ended):
//   picture_bombs hostile  files cut short and corrupted, of every format, named x.jpg and by
//                          their own extension: each must end, with a picture or a refusal;
//   picture_bombs bombs    for each format, the largest picture the limit allows, declared by a
//                          header over little or no data, then loaded in full.
// Not a Google Benchmark program: it prints two tables.
#include "model/PictureLoader.h"
#include "platform/FreeImageMessages.h"
#include "support/PictureBytes.h"

#include <FreeImagePlus.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tavol;
using namespace tavol::testing;

namespace {

// Scratch directory made by main with mkdtemp; every sample, probe and bomb file is written here,
// and main removes it when the run ends.
std::string folder;

void put(const std::string& path, const std::string& bytes)
{
    // Truncates the file first, so a shorter probe never keeps bytes left over from a longer one
    // written to the same path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Run {
    // '?' remains only when the pipe cannot be made, because load then returns a default Run.
    char outcome = '?'; // o: read, f: refused or failed, H: did not end, C: crashed
    double seconds = 0;
    double cpuSeconds = 0;
    // Taken from ru_maxrss divided by 1024, which assumes ru_maxrss is counted in KiB.
    long peakMiB = 0;
    // Whatever text the loader gave in the child, sent back through the pipe, with newlines turned
    // into spaces so each table row stays on one line.
    std::string reason;
};

// Loads path in a child process that may run for at most limitSeconds.
Run load(const std::string& path, int limitSeconds)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(unsigned(limitSeconds));
        fipImage picture;
        std::string reason;
        const bool read = PictureLoader::load(picture, path, PictureLoader::Orientation::Upright, 0, 0, nullptr, &reason);
        // A failed write exits with 3, which the parent records as 'f', the same as a refusal.
        if (::write(fds[1], reason.data(), reason.size()) < 0)
            _exit(3);
        _exit(read ? 0 : 1);
    }
    ::close(fds[1]);
    Run run;
    char buffer[512];
    // Reads until end of file, which arrives once the child exits and its write end closes, so the
    // whole reason is collected before wait4 is called.
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        run.reason.append(buffer, size_t(got));
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = usage.ru_maxrss / 1024;
    // CPU time is user time plus system time from the child's rusage, with the seconds and
    // microseconds summed separately.
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    // A child that was killed by any signal other than the alarm counts as crashed. A child that
    // exited normally counts as read only with status 0.
    if (WIFSIGNALED(status))
        run.outcome = WTERMSIG(status) == SIGALRM ? 'H' : 'C';
    else
        run.outcome = WEXITSTATUS(status) == 0 ? 'o' : 'f';
    for (char& c : run.reason)
        if (c == '\n')
            c = ' ';
    return run;
}

// A small picture of the format, written by FreeImage when it can write it, else made here.
std::string sample(FREE_IMAGE_FORMAT fif)
{
    const std::string path = folder + "/sample";
    fipImage picture(FIT_BITMAP, 64, 48, 24);
    for (unsigned y = 0; y < 48; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            RGBQUAD c{BYTE(x * 4), BYTE(y * 5), BYTE(x ^ y), 0};
            picture.setPixelColor(x, y, &c);
        }
    // Widths are tried in the order 24, 8, 32 and 1 bits, and the first one the format both
    // exports and saves becomes the sample. Float RGB is the last resort among written samples.
    if (FreeImage_FIFSupportsWriting(fif)) {
        for (const unsigned bpp : {24u, 8u, 32u, 1u}) {
            fipImage copy(picture);
            if (bpp == 8)
                copy.convertTo8Bits();
            if (bpp == 32)
                copy.convertTo32Bits();
            if (bpp == 1)
                copy.threshold(128);
            if (FreeImage_FIFSupportsExportBPP(fif, int(bpp)) && copy.save(fif, path.c_str(), 0))
                return slurp(path);
        }
        if (FreeImage_FIFSupportsExportType(fif, FIT_RGBF)) {
            fipImage rgbf(picture);
            rgbf.convertToRGBF();
            if (rgbf.save(fif, path.c_str(), 0))
                return slurp(path);
        }
    }
    // Formats that FreeImage cannot write get hand-built bytes instead. Any other format returns
    // an empty string, which hostile reports as "no sample made".
    switch (fif) {
    case FIF_GIF: return gifBytes(64, 48, 64, 48);
    case FIF_SGI: return sgiBytes(64, 48) + std::string(64 * 48 * 3, '\x40');
    case FIF_DDS: return ddsBytes(64, 48) + std::string(64 * 48 * 4, '\x40');
    case FIF_IFF: return iffBytes(64, 48, std::string(8 * 24 * 48, '\x55'));
    case FIF_KOALA: return std::string("\x00\x60", 2) + std::string(10001, '\x11');
    case FIF_XBM: {
        std::string s = "#define x_width 16\n#define x_height 16\nstatic char x_bits[] = {\n";
        for (int i = 0; i < 32; ++i)
            s += i ? ", 0x5a" : "0x5a";
        return s + "};\n";
    }
    case FIF_PCX: {
        std::string s(128, '\0');
        s[0] = 10, s[1] = 5, s[2] = 1, s[3] = 8;
        s[8] = 63, s[10] = 47, s[65] = 1, s[66] = 64;
        return s + std::string(64 * 48, '\x10') + "\x0c" + std::string(768, '\x20');
    }
    case FIF_RAS: {
        std::string s = std::string("\x59\xa6\x6a\x95", 4);
        for (const unsigned v : {64u, 48u, 24u, 64u * 48u * 3u, 1u, 0u, 0u})
            s += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return s + std::string(64 * 48 * 3, '\x30');
    }
    case FIF_ICO: {
        fipImage icon(FIT_BITMAP, 32, 32, 32);
        icon.save(FIF_ICO, path.c_str(), 0);
        return slurp(path);
    }
    default: return {};
    }
}

void hostile()
{
    std::printf("format   bytes  | whole | cut 90%% 60%% 30%% 10%% 78B 40B 20B | 8 corrupt, ff-filled | (x.jpg, then own "
                "extension)\n");
    for (int i = 0; i < FreeImage_GetFIFCount(); ++i) {
        const auto fif = FREE_IMAGE_FORMAT(i);
        if (!FreeImage_FIFSupportsReading(fif))
            continue;
        const std::string bytes = sample(fif);
        if (bytes.empty()) {
            std::printf("%-8s no sample made\n", FreeImage_GetFormatFromFIF(fif));
            continue;
        }
        std::string extension = FreeImage_GetFIFExtensionList(fif);
        extension = extension.substr(0, extension.find(','));
        // Each format is loaded under x.jpg as well as under its own first listed extension, so
        // the loader is exercised with an extension that disagrees with the content.
        for (const std::string& name : {std::string("x.jpg"), "x." + extension}) {
            const std::string path = folder + "/" + name;
            std::string line;
            double worst = 0;
            // Appends one outcome letter per load, so the printed line follows the column order of
            // the header line.
            auto probe = [&](const std::string& b) {
                put(path, b);
                const Run run = load(path, 60);
                worst = std::max(worst, run.seconds);
                line += run.outcome;
            };
            probe(bytes);
            line += " ";
            for (const double part : {0.9, 0.6, 0.3, 0.1})
                probe(bytes.substr(0, std::max<size_t>(4, size_t(double(bytes.size()) * part))));
            for (const size_t n : {78, 40, 20})
                if (n < bytes.size())
                    probe(bytes.substr(0, n));
            line += " ";
            for (unsigned seed = 1; seed <= 8; ++seed) {
                std::string broken = bytes;
                // Seeding with the loop index makes each of the eight corruptions the same on
                // every run. Each one overwrites 8 random bytes at or after offset 16, or offset 4
                // for samples of 64 bytes or fewer.
                std::srand(seed);
                const size_t from = broken.size() > 64 ? 16 : 4;
                for (int k = 0; k < 8; ++k)
                    broken[from + size_t(std::rand()) % (broken.size() - from)] = char(std::rand());
                probe(broken);
            }
            std::string filled = bytes;
            // Keeps the first min(32, size/4) bytes and sets the rest to 0xff. For example, a
            // 100-byte sample keeps 25 bytes.
            for (size_t k = std::min<size_t>(32, bytes.size() / 4); k < filled.size(); ++k)
                filled[k] = char(0xff);
            probe(filled);
            std::printf("%-8s %6zu %-6s %s  slowest %.2f s\n", FreeImage_GetFormatFromFIF(fif), bytes.size(),
                        name.c_str(), line.c_str(), worst);
            std::fflush(stdout);
        }
    }
}

void bombs()
{
    const unsigned side = 16384; // 2^28 pixels, the most allowed at 32 bits a pixel
    const unsigned third = 9459; // the most allowed at three planes of 32 bits (JPEG 2000, float RGB)
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    files.push_back({"GIF x.jpg", gifBytes(side, side, side, side)});
    files.push_back({"SGI x.jpg", sgiBytes(side, side)});
    files.push_back({"WBMP x.wbmp", wbmpBytes(side, side)});
    files.push_back({"DDS x.jpg", ddsBytes(side, side)});
    files.push_back({"IFF x.jpg", iffBytes(side, side)});
    {
        // The least body a run-length IFF of this size can have: every run of 128 bytes in two.
        std::string runs;
        // The loop runs 16384/16*2*24*16384/128 = 6,291,456 times, which gives a body of
        // 12,582,912 bytes.
        for (long long i = 0; i < (long long)side / 16 * 2 * 24 * side / 128; ++i)
            runs += std::string("\x81\x00", 2);
        files.push_back({"IFF runs x.jpg", iffBytes(side, side, runs, 1)});
    }
    files.push_back({"PNG x.jpg", pngBytes(side, side)});
    {
        fipImage small(FIT_BITMAP, 64, 48, 24);
        for (const auto fif : {FIF_J2K, FIF_JP2}) {
            const std::string path = folder + "/small";
            small.save(fif, path.c_str(), 0);
            // Only the header of the small saved file is changed to declare the larger size, so
            // the loader has to work out the size from the header alone.
            files.push_back({std::string(fif == FIF_J2K ? "J2K" : "JP2") + " x.jpg",
                             resizedJpeg2000(slurp(path), third, third)});
        }
    }
    {
        std::string bmp = "BM";
        // Appends v in little-endian order, four bytes, to the BMP being built.
        auto le32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bmp += char((v >> (8 * i)) & 0xFF);
        };
        // The declared file size of 54 + 64 matches the 64 bytes of body appended below, while the
        // header claims side by side pixels.
        le32(54 + 64);
        le32(0);
        le32(54);
        le32(40);
        le32(side);
        le32(side);
        bmp += std::string("\x01\x00\x18\x00", 4);
        for (int i = 0; i < 6; ++i)
            le32(0);
        files.push_back({"BMP x.jpg", bmp + std::string(64, '\x40')});
    }
    {
        std::string tga(18, '\0');
        tga[2] = 2;
        // Side is written as a 16-bit little-endian value. 16384 becomes the bytes 0x00 and 0x40.
        tga[12] = char(side & 0xFF), tga[13] = char(side >> 8);
        tga[14] = char(side & 0xFF), tga[15] = char(side >> 8);
        tga[16] = 24;
        files.push_back({"TARGA x.tga", tga + std::string(64, '\x40')});
    }
    {
        std::string pcx(128, '\0');
        pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
        // Side minus one, here 16383, is written little-endian in two places.
        pcx[8] = char((side - 1) & 0xFF), pcx[9] = char((side - 1) >> 8);
        pcx[10] = char((side - 1) & 0xFF), pcx[11] = char((side - 1) >> 8);
        pcx[65] = 3, pcx[66] = char(side & 0xFF), pcx[67] = char(side >> 8);
        files.push_back({"PCX x.jpg", pcx + std::string(64, '\x40')});
    }
    // The text header declares side by side pixels but is followed by only 64 bytes. The PFM and
    // HDR headers below do the same with third.
    files.push_back({"PPMRAW x.jpg", "P6\n16384 16384\n255\n" + std::string(64, '\x40')});
    files.push_back({"PFM x.jpg", "PF\n9459 9459\n-1\n" + std::string(64, '\x40')});
    files.push_back({"HDR x.jpg", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 9459 +X 9459\n" + std::string(64, '\x40')});
    {
        std::string psd = "8BPS";
        psd += std::string("\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03", 10);
        // Height and width are written as 32-bit big-endian values, unlike the little-endian BMP
        // and TGA headers.
        for (int i = 0; i < 2; ++i)
            psd += std::string{char(0), char(0), char(side >> 8), char(side & 0xFF)};
        psd += std::string("\x00\x08\x00\x03", 4);
        psd += std::string(12, '\0'); // colour mode, resources, layers: empty
        psd += std::string("\x00\x00", 2); // raw
        files.push_back({"PSD x.jpg", psd + std::string(64, '\x40')});
    }
    {
        // A real JPEG of the largest size, one colour: what a photo that large costs.
        fipImage grey(FIT_BITMAP, side, side, 8);
        const std::string path = folder + "/large.jpg";
        grey.save(FIF_JPEG, path.c_str(), JPEG_QUALITYNORMAL);
        files.push_back({"JPEG x.jpg (whole)", slurp(path)});
    }

    std::printf("%-20s %8s  %-6s %8s %8s %9s  %s\n", "bomb", "bytes", "ended", "seconds", "cpu s", "peak MiB",
                "reason");
    for (const auto& [name, bytes] : files) {
        // Takes the word between the first and second space of the name, for example "x.jpg" from
        // "GIF x.jpg". When there is no second space, npos makes substr run to the end.
        const std::string file = name.substr(name.find(' ') + 1, name.find(' ', name.find(' ') + 1) - name.find(' ') - 1);
        const std::string path = folder + "/" + file;
        put(path, bytes);
        // Bombs get 300 seconds each, compared with 60 for each hostile probe.
        const Run run = load(path, 300);
        std::printf("%-20s %8zu  %-6c %8.2f %8.2f %9ld  %s\n", name.c_str(), bytes.size(), run.outcome, run.seconds,
                    run.cpuSeconds, run.peakMiB, run.reason.c_str());
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    FreeImage_Initialise();
    FreeImageMessages::install();
    char templ[] = "/tmp/picture_bombs.XXXXXX";
    if (!::mkdtemp(templ))
        return 1;
    folder = templ;
    // Without an argument the bombs table is produced. Any argument other than "hostile" also
    // selects bombs.
    const std::string mode = argc > 1 ? argv[1] : "bombs";
    if (mode == "hostile")
        hostile();
    else
        bombs();
    // Removes the scratch directory together with every file written into it.
    std::system(("rm -rf " + folder).c_str());
    return 0;
}
