#include "platform/ProofConversion.h"

#include "platform/RegularFile.h"

#include <QImage>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <lcms2.h>
#include <system_error>
#include <thread>
#include <vector>

namespace tavol {

namespace {

// The proof is sampled on a grid of kNodes levels a channel (as Little CMS samples its own 8-bit
// transforms) and pixels are interpolated between the four nearest samples (tetrahedra): a few
// integer steps a pixel, where Little CMS's proofing pipeline takes several times as long.
constexpr int kNodes = 33;
constexpr int kCells = kNodes - 1;
// Fractions of a cell, in 256ths.
constexpr int kOne = 256;

cmsUInt32Number intentOf(ProofConversion::Intent intent)
{
    return intent == ProofConversion::Intent::Perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
}

// A profile opened in one context, closed when it goes.
struct Profile {
    cmsHPROFILE handle = nullptr;
    explicit Profile(cmsHPROFILE h) : handle(h) {}
    ~Profile()
    {
        if (handle)
            cmsCloseProfile(handle);
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
};

// What a printer's profile must be for a page to be proofed through it: a device's or a colour
// space's, one that colours can be converted into by the intent and read back from.
std::string unusable(cmsHPROFILE profile, cmsUInt32Number intent)
{
    switch (cmsGetDeviceClass(profile)) {
    case cmsSigOutputClass:
    case cmsSigDisplayClass:
    case cmsSigColorSpaceClass:
    case cmsSigInputClass: break;
    default: return "it is no printer's profile (a link or an abstract profile)";
    }
    if (!cmsIsIntentSupported(profile, intent, LCMS_USED_AS_OUTPUT))
        return "it cannot take colours in by the intent chosen";
    if (!cmsIsIntentSupported(profile, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_INPUT))
        return "it cannot tell the colours it prints";
    return {};
}

} // namespace

// A Little CMS context of the proof's own, so the alarm colour set in it is nobody else's.
struct Context {
    cmsContext handle = cmsCreateContext(nullptr, nullptr);
    ~Context()
    {
        if (handle)
            cmsDeleteContext(handle);
    }
};

// The proof sampled at every node of the grid: the colour shown, each channel in 256ths of an
// 8-bit level (0 to 255 * 256), and whether the printer reaches it (1) or not (0).
struct Node {
    int32_t r, g, b, out;
};

struct ProofConversion::Transform {
    std::vector<Node> nodes; // red slowest, blue fastest
    // Per 8-bit level: the cell it falls in and how far into it.
    std::array<uint8_t, 256> cell{};
    std::array<uint16_t, 256> fraction{};
    bool gamutWarning = false;

    const Node& at(int r, int g, int b) const { return nodes[size_t((r * kNodes + g) * kNodes + b)]; }
    void convert(uint32_t* row, int count) const;
};

void ProofConversion::Transform::convert(uint32_t* row, int count) const
{
    constexpr uint32_t kWarning = ProofConversion::kGamutWarning & 0xffffff;
    // The paper and the grey around it are long runs of one colour: each run is converted once.
    uint32_t last = 0, lastProofed = 0;
    bool known = false;
    for (int i = 0; i < count; ++i) {
        const uint32_t pixel = row[i];
        if (known && pixel == last) {
            row[i] = lastProofed;
            continue;
        }
        known = true;
        last = pixel;
        const int r = int(pixel >> 16 & 0xff), g = int(pixel >> 8 & 0xff), b = int(pixel & 0xff);
        const int cr = cell[r], cg = cell[g], cb = cell[b];
        const int fr = fraction[r], fg = fraction[g], fb = fraction[b];
        // The tetrahedron of the cell that holds the colour: from its lowest corner along the
        // channels in the order of their fractions, largest first.
        const Node& c0 = at(cr, cg, cb);
        const Node& c3 = at(cr + 1, cg + 1, cb + 1);
        const Node *c1, *c2;
        int f1, f2, f3;
        if (fr >= fg) {
            if (fg >= fb) {
                c1 = &at(cr + 1, cg, cb), c2 = &at(cr + 1, cg + 1, cb), f1 = fr, f2 = fg, f3 = fb;
            } else if (fr >= fb) {
                c1 = &at(cr + 1, cg, cb), c2 = &at(cr + 1, cg, cb + 1), f1 = fr, f2 = fb, f3 = fg;
            } else {
                c1 = &at(cr, cg, cb + 1), c2 = &at(cr + 1, cg, cb + 1), f1 = fb, f2 = fr, f3 = fg;
            }
        } else {
            if (fr >= fb) {
                c1 = &at(cr, cg + 1, cb), c2 = &at(cr + 1, cg + 1, cb), f1 = fg, f2 = fr, f3 = fb;
            } else if (fg >= fb) {
                c1 = &at(cr, cg + 1, cb), c2 = &at(cr, cg + 1, cb + 1), f1 = fg, f2 = fb, f3 = fr;
            } else {
                c1 = &at(cr, cg, cb + 1), c2 = &at(cr, cg + 1, cb + 1), f1 = fb, f2 = fg, f3 = fr;
            }
        }
        const int w0 = kOne - f1, w1 = f1 - f2, w2 = f2 - f3, w3 = f3;
        if (gamutWarning && (c0.out * w0 + c1->out * w1 + c2->out * w2 + c3.out * w3) * 2 >= kOne) {
            lastProofed = row[i] = (pixel & 0xff000000u) | kWarning;
            continue;
        }
        // 256ths of a level times 256ths of a cell: 16 bits below the level, rounded.
        const uint32_t r8 = uint32_t(c0.r * w0 + c1->r * w1 + c2->r * w2 + c3.r * w3 + 32768) >> 16;
        const uint32_t g8 = uint32_t(c0.g * w0 + c1->g * w1 + c2->g * w2 + c3.g * w3 + 32768) >> 16;
        const uint32_t b8 = uint32_t(c0.b * w0 + c1->b * w1 + c2->b * w2 + c3.b * w3 + 32768) >> 16;
        lastProofed = row[i] = (pixel & 0xff000000u) | r8 << 16 | g8 << 8 | b8;
    }
}

ProofConversion::ProofConversion(std::unique_ptr<Transform> transform, const Setup& setup)
    : m_transform(std::move(transform)), m_setup(setup)
{
}

ProofConversion::~ProofConversion() = default;

std::shared_ptr<const ProofConversion> ProofConversion::make(const std::string& icc, const Setup& setup,
                                                             std::string& problem)
{
    const Context own;
    cmsContext context = own.handle;
    if (!context) {
        problem = "there is not enough memory";
        return nullptr;
    }
    const Profile printer(icc.empty() ? nullptr
                                      : cmsOpenProfileFromMemTHR(context, icc.data(), cmsUInt32Number(icc.size())));
    if (!printer.handle) {
        problem = "it is no ICC profile";
        return nullptr;
    }
    const cmsUInt32Number intent = intentOf(setup.intent);
    if (std::string why = unusable(printer.handle, intent); !why.empty()) {
        problem = std::move(why);
        return nullptr;
    }
    const Profile page(cmsCreate_sRGBProfileTHR(context)), screen(cmsCreate_sRGBProfileTHR(context));
    if (!page.handle || !screen.handle) {
        problem = "there is not enough memory";
        return nullptr;
    }
    // An alarm no proofed colour comes out as: full red and blue, no green, to the last bit.
    cmsUInt16Number alarm[cmsMAXCHANNELS] = {0xffff, 0, 0xffff};
    cmsSetAlarmCodesTHR(context, alarm);
    cmsUInt32Number flags = cmsFLAGS_SOFTPROOFING | cmsFLAGS_NOCACHE;
    if (setup.blackPointCompensation)
        flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    const cmsUInt32Number toScreen = setup.simulatePaper ? INTENT_ABSOLUTE_COLORIMETRIC : intent;
    auto transform = [&](cmsUInt32Number more) {
        return cmsCreateProofingTransformTHR(context, page.handle, TYPE_RGB_16, screen.handle, TYPE_RGB_16,
                                             printer.handle, intent, toScreen, flags | more);
    };
    cmsHTRANSFORM proof = transform(0);
    cmsHTRANSFORM gamut = setup.gamutWarning && proof ? transform(cmsFLAGS_GAMUTCHECK) : nullptr;
    if (!proof || (setup.gamutWarning && !gamut)) {
        if (proof)
            cmsDeleteTransform(proof);
        problem = "Little CMS could not make a proof of it";
        return nullptr;
    }
    auto made = std::make_unique<Transform>();
    made->gamutWarning = setup.gamutWarning;
    for (int v = 0; v < 256; ++v) {
        // Level v lies v * kCells / 255 cells up the grid; the last level at the end of the last cell.
        const int scaled = v * kCells * kOne / 255;
        const int c = std::min(scaled / kOne, kCells - 1);
        made->cell[size_t(v)] = uint8_t(c);
        made->fraction[size_t(v)] = uint16_t(scaled - c * kOne);
    }
    const size_t count = size_t(kNodes) * kNodes * kNodes;
    std::vector<cmsUInt16Number> in(count * 3), out(count * 3), marked;
    for (size_t i = 0; i < count; ++i) {
        const size_t r = i / (kNodes * kNodes), g = i / kNodes % kNodes, b = i % kNodes;
        in[3 * i] = cmsUInt16Number((r * 65535 + kCells / 2) / kCells);
        in[3 * i + 1] = cmsUInt16Number((g * 65535 + kCells / 2) / kCells);
        in[3 * i + 2] = cmsUInt16Number((b * 65535 + kCells / 2) / kCells);
    }
    cmsDoTransform(proof, in.data(), out.data(), cmsUInt32Number(count));
    cmsDeleteTransform(proof);
    if (gamut) {
        marked.resize(count * 3);
        cmsDoTransform(gamut, in.data(), marked.data(), cmsUInt32Number(count));
        cmsDeleteTransform(gamut);
    }
    made->nodes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const bool outside = !marked.empty() && marked[3 * i] == alarm[0] && marked[3 * i + 1] == alarm[1] &&
                             marked[3 * i + 2] == alarm[2];
        auto level = [](cmsUInt16Number v) { return int32_t((uint32_t(v) * 255 * kOne + 32767) / 65535); };
        made->nodes[i] = {level(out[3 * i]), level(out[3 * i + 1]), level(out[3 * i + 2]), outside ? 1 : 0};
    }
    return std::shared_ptr<const ProofConversion>(new ProofConversion(std::move(made), setup));
}

std::shared_ptr<const ProofConversion> ProofConversion::fromFile(const std::string& path, const Setup& setup,
                                                                 std::string& problem)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        problem = "there is no such file";
        return nullptr;
    }
    std::string bytes;
    switch (RegularFile::read(path, kMaxProfileBytes, bytes)) {
    case RegularFile::Status::Ok: return make(bytes, setup, problem);
    case RegularFile::Status::NotRegular: problem = "it is not a regular file"; break;
    case RegularFile::Status::CannotOpen: problem = "it cannot be opened"; break;
    case RegularFile::Status::TooLarge: problem = "it is too large for a profile"; break;
    }
    return nullptr;
}

void ProofConversion::apply(QImage& image, const QRect& area) const
{
    if (image.depth() != 32 || image.isNull())
        return;
    const QRect part = area & image.rect();
    if (part.isEmpty())
        return;
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits(); // detaches a shared image first
    auto rows = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            m_transform->convert(reinterpret_cast<uint32_t*>(bits + y * stride) + part.left(), part.width());
    };
    // A window's worth is shared with a second thread: the proof of a page follows each painting
    // of it. Smaller parts (a strip scrolled in, a picture dragged) are not worth a thread.
    constexpr qsizetype kShared = 256 * 1024;
    if (qsizetype(part.width()) * part.height() < kShared || std::thread::hardware_concurrency() < 2) {
        rows(part.top(), part.bottom() + 1);
        return;
    }
    const int middle = part.top() + part.height() / 2;
    std::thread other;
    try {
        other = std::thread(rows, middle, part.bottom() + 1);
    } catch (const std::system_error&) {
        rows(part.top(), part.bottom() + 1); // no thread to be had: all of it here
        return;
    }
    rows(part.top(), middle);
    other.join();
}

void ProofConversion::apply(QImage& image) const
{
    apply(image, image.rect());
}

} // namespace tavol
