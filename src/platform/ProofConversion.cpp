#include "platform/ProofConversion.h"

#include "platform/RegularFile.h"

#include <QImage>
#include <QtGlobal>
#include <lcms2.h>

namespace tavol {

namespace {

// A 32-bit QImage pixel (0xAARRGGBB in a word) byte by byte, as Little CMS is told.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr cmsUInt32Number kPixels = TYPE_BGRA_8;
#else
constexpr cmsUInt32Number kPixels = TYPE_ARGB_8;
#endif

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

// The transform and the Little CMS context it was made in (its own, so the alarm colour set for
// it is nobody else's); the transform goes first.
struct ProofConversion::Transform {
    cmsContext context = nullptr;
    cmsHTRANSFORM transform = nullptr;
    Transform() : context(cmsCreateContext(nullptr, nullptr)) {}
    ~Transform()
    {
        if (transform)
            cmsDeleteTransform(transform);
        if (context)
            cmsDeleteContext(context);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
};

ProofConversion::ProofConversion(std::unique_ptr<Transform> transform, const Setup& setup)
    : m_transform(std::move(transform)), m_setup(setup)
{
}

ProofConversion::~ProofConversion() = default;

std::shared_ptr<const ProofConversion> ProofConversion::make(const std::string& icc, const Setup& setup,
                                                             std::string& problem)
{
    auto made = std::make_unique<Transform>();
    if (!made->context) {
        problem = "there is not enough memory";
        return nullptr;
    }
    cmsContext context = made->context;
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
    cmsUInt16Number alarm[cmsMAXCHANNELS] = {};
    alarm[0] = cmsUInt16Number(qRed(kGamutWarning) * 257);
    alarm[1] = cmsUInt16Number(qGreen(kGamutWarning) * 257);
    alarm[2] = cmsUInt16Number(qBlue(kGamutWarning) * 257);
    cmsSetAlarmCodesTHR(context, alarm);
    // The one-pixel cache stays on: the paper and the grey around it are long runs of one colour.
    cmsUInt32Number flags = cmsFLAGS_SOFTPROOFING;
    if (setup.blackPointCompensation)
        flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    if (setup.gamutWarning)
        flags |= cmsFLAGS_GAMUTCHECK;
    const cmsUInt32Number toScreen = setup.simulatePaper ? INTENT_ABSOLUTE_COLORIMETRIC : intent;
    made->transform = cmsCreateProofingTransformTHR(context, page.handle, kPixels, screen.handle, kPixels,
                                                     printer.handle, intent, toScreen, flags);
    if (!made->transform) {
        problem = "Little CMS could not make a proof of it";
        return nullptr;
    }
    return std::shared_ptr<const ProofConversion>(new ProofConversion(std::move(made), setup));
}

std::shared_ptr<const ProofConversion> ProofConversion::fromFile(const std::string& path, const Setup& setup,
                                                                 std::string& problem)
{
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
    uchar* first = image.bits() + part.top() * stride + part.left() * 4; // detaches a shared image first
    // In place: the same pixel layout in and out, each row once.
    cmsDoTransformLineStride(m_transform->transform, first, first, cmsUInt32Number(part.width()),
                             cmsUInt32Number(part.height()), cmsUInt32Number(stride), cmsUInt32Number(stride), 0, 0);
}

void ProofConversion::apply(QImage& image) const
{
    apply(image, image.rect());
}

} // namespace tavol
