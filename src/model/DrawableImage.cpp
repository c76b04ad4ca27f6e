#include "model/DrawableImage.h"

#include "model/NumberText.h"
#include "model/PictureCover.h"
#include "model/PictureLoader.h"
#include "platform/ColourConversion.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "platform/PictureView.h"
#include "platform/Surface.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavol {

namespace {

// After Qt's AVX code has run on a thread, the upper halves of the vector registers stay dirty
// and FreeImage's SSE resampling runs several times slower until they are cleared.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void clearUpperVectorsAvx()
{
    __builtin_ia32_vzeroupper();
}

void clearUpperVectors()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        clearUpperVectorsAvx();
}
#else
void clearUpperVectors() {}
#endif

// A picture read whole where a smaller copy was asked for (formats libjpeg's scales do not
// serve) is reduced once to just cover the size asked for, so that what is held follows the
// screen and not the file.
void reduceToCover(fipImage& picture, int coverWidth, int coverHeight)
{
    if (!picture.isValid() || (coverWidth <= 0 && coverHeight <= 0))
        return;
    const double w = picture.getWidth(), h = picture.getHeight();
    const double factor = std::max(coverWidth / w, coverHeight / h);
    if (!(factor < 0.75)) // not worth a resampling: little would be saved
        return;
    const int tw = std::max(1, int(std::ceil(w * factor))), th = std::max(1, int(std::ceil(h * factor)));
    clearUpperVectors();
    if (FIBITMAP* reduced = FreeImage_Rescale(picture, tw, th, FILTER_BILINEAR))
        picture = reduced;
}

// A copy as 32-bit standard pixels; one the library cannot convert stays as read.
// Photos come from the decoder with 24 bits, and the library's own conversion of those takes
// about as long as decoding them: they are widened here row by row instead.
void toThirtyTwoBits(fipImage& picture)
{
    if (picture.getImageType() == FIT_BITMAP && picture.getBitsPerPixel() == 32)
        return;
    if (picture.getImageType() == FIT_BITMAP && picture.getBitsPerPixel() == 24) {
        const unsigned w = picture.getWidth(), h = picture.getHeight();
        if (FIBITMAP* wide = FreeImage_Allocate(int(w), int(h), 32)) {
            FreeImage_SetDotsPerMeterX(wide, FreeImage_GetDotsPerMeterX(picture));
            FreeImage_SetDotsPerMeterY(wide, FreeImage_GetDotsPerMeterY(picture));
            for (unsigned y = 0; y < h; ++y) {
                const BYTE* from = FreeImage_GetScanLine(picture, int(y));
                BYTE* to = FreeImage_GetScanLine(wide, int(y));
                for (unsigned x = 0; x < w; ++x, from += 3, to += 4) {
                    to[FI_RGBA_BLUE] = from[FI_RGBA_BLUE];
                    to[FI_RGBA_GREEN] = from[FI_RGBA_GREEN];
                    to[FI_RGBA_RED] = from[FI_RGBA_RED];
                    to[FI_RGBA_ALPHA] = 0xFF;
                }
            }
            picture = wide;
            return;
        }
    }
    picture.convertTo32Bits();
}

// A picture turned by n quarter turns counter-clockwise; one the library cannot turn stays.
void turnQuarters(fipImage& picture, int n)
{
    n = ((n % 4) + 4) % 4;
    if (n == 0 || !picture.isValid())
        return;
    FIBITMAP* turned = FreeImage_Rotate(picture, 90.0 * n);
    if (!turned && picture.getImageType() == FIT_BITMAP && picture.convertTo32Bits())
        turned = FreeImage_Rotate(picture, 90.0 * n); // the depths the library does not turn (4 bits)
    if (turned)
        picture = turned;
}

// What a picture still being decoded shows: a light grey patch where it will be.
const fipImage& placeholder()
{
    static const fipImage grey = [] {
        fipImage patch(FIT_BITMAP, 2, 2, 32);
        RGBQUAD c{};
        c.rgbRed = c.rgbGreen = c.rgbBlue = 215;
        c.rgbReserved = 255;
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 2; ++x)
                patch.setPixelColor(x, y, &c);
        return patch;
    }();
    return grey;
}

} // namespace

void makeDisplayCopy(fipImage& copy, const fipImage& source)
{
    copy.clear();
    FIBITMAP* src = bitmapOf(source);
    if (!src)
        return;
    const double w = FreeImage_GetWidth(src), h = FreeImage_GetHeight(src);
    int tw = int(w), th = int(h);
    if (w > h && w > CDrawableImage::kDisplaySize) {
        tw = CDrawableImage::kDisplaySize;
        th = int(std::trunc(CDrawableImage::kDisplaySize / w * h + 0.5));
    } else if (w <= h && h > CDrawableImage::kDisplaySize) {
        tw = int(std::trunc(CDrawableImage::kDisplaySize / h * w + 0.5));
        th = CDrawableImage::kDisplaySize;
    }
    FIBITMAP* reduced = nullptr;
    if ((tw != int(w) || th != int(h)) && tw > 0 && th > 0) {
        clearUpperVectors();
        reduced = FreeImage_Rescale(src, tw, th, FILTER_BILINEAR);
    }
    copy = reduced ? reduced : FreeImage_Clone(src);
}

namespace {
uint64_t nextSerial()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}
} // namespace

CDrawableImage::CDrawableImage() : m_serial(nextSerial()) {}

CDrawableImage::CDrawableImage(const CDrawableImage& o)
    : CDrawableObject(o),
      m_file_name(o.m_file_name),
      m_cropped(o.m_cropped),
      m_crop_rect(o.m_crop_rect),
      m_image(o.m_image), // fipImage copies are independent clones
      m_cropped_image(o.m_cropped_image),
      m_display_image(o.m_display_image),
      m_display_cropped_image(o.m_display_cropped_image),
      m_quarter_turns(o.m_quarter_turns),
      m_true_width(o.m_true_width),
      m_true_height(o.m_true_height),
      m_serial(nextSerial()),
      m_one_render(o.m_one_render),
      m_colour_later(o.m_colour_later),
      m_relative_to(o.m_relative_to),
      m_missing(o.m_missing),
      m_missing_reason(o.m_missing_reason),
      m_record_text(o.m_record_text),
      m_record_state(o.m_record_state),
      m_former_width(o.m_former_width),
      m_former_height(o.m_former_height)
{
}

void CDrawableImage::setMissing(int quarterTurns, const std::string& reason)
{
    ReleasePictures();
    m_missing = true;
    m_missing_reason = reason;
    m_true_width = m_true_height = 0;
    // Kept as recorded, not turned: there is no picture to turn, and the crop stays in the
    // numbers the file gave, so saving writes the record back unchanged.
    m_quarter_turns = ((quarterTurns % 4) + 4) % 4;
}

void CDrawableImage::keepRecordText(std::string text)
{
    m_record_text = std::move(text);
    m_record_state = state();
}

const std::string* CDrawableImage::recordText() const
{
    return m_missing && !m_record_text.empty() && state() == m_record_state ? &m_record_text : nullptr;
}

void CDrawableImage::setFormerSize(int storedWidth, int storedHeight)
{
    m_former_width = std::max(0, storedWidth);
    m_former_height = std::max(0, storedHeight);
}

std::unique_ptr<CDrawableImage> CDrawableImage::relinked(const std::string& path, const std::string& relativeTo,
                                                         int storedWidth, int storedHeight) const
{
    auto found = std::make_unique<CDrawableImage>();
    found->m_paper_width = m_paper_width;
    found->m_paper_height = m_paper_height;
    found->m_messages = m_messages;
    found->Rename(path, relativeTo);
    found->m_position = m_position;
    found->m_rotated = m_rotated;
    found->m_angle = m_angle;
    found->m_full_resolution = m_full_resolution;
    found->setStoredSize(storedWidth, storedHeight);
    found->ApplyQuarterTurns(m_quarter_turns);
    found->m_crop_rect = m_crop_rect;
    found->m_cropped = m_cropped;
    if (m_cropped && m_former_width > 0 && m_former_height > 0 &&
        (m_former_width != storedWidth || m_former_height != storedHeight)) {
        // A smaller or larger copy of the picture: the crop keeps its place in proportion, each
        // side by its own factor, in the turned picture's frame as the numbers are.
        const bool across = m_quarter_turns % 2 != 0;
        const double fx = double(found->m_true_width) / (across ? m_former_height : m_former_width);
        const double fy = double(found->m_true_height) / (across ? m_former_width : m_former_height);
        const auto scaled = [](int v, double f) { return int(std::clamp(std::round(v * f), -2e9, 2e9)); };
        const IntRect c = m_crop_rect;
        found->m_crop_rect = {scaled(c.left, fx), scaled(c.top, fy), scaled(c.right, fx), scaled(c.bottom, fy)};
    }
    return found;
}

std::string CDrawableImage::locate(const std::string& path, const std::string& relativeTo)
{
    // Only beside the composition: a picture of the same name in whatever folder the program
    // was started from is another picture.
    if (!relativeTo.empty() && !path.empty() && !FilePath::isAbsolute(path))
        return FilePath::join(relativeTo, path);
    return path;
}

void CDrawableImage::Rename(const std::string& path, const std::string& relativeTo)
{
    m_file_name = path;
    m_relative_to = FilePath::isAbsolute(path) ? std::string() : relativeTo;
}

bool CDrawableImage::LoadImageFile(const std::string& path, const std::string& relativeTo, int coverWidth,
                                   int coverHeight)
{
    const CoverChoice fixed = [coverWidth, coverHeight](int, int, int& w, int& h) {
        w = coverWidth;
        h = coverHeight;
    };
    return Load(path, relativeTo, fixed, false, false);
}

bool CDrawableImage::LoadImageFileUpright(const std::string& path, const CoverChoice& cover)
{
    if (!cover)
        return Load(path, {}, [](int, int, int& w, int& h) { w = h = 0; }, true, false);
    return Load(path, {}, cover, true, true);
}

bool CDrawableImage::Load(const std::string& path, const std::string& relativeTo, const CoverChoice& cover,
                          bool upright, bool reduceAnyFormat)
{
    Rename(path, relativeTo.empty() ? FilePath::absolute(".") : FilePath::absolute(relativeTo));
    const std::string location = locate(path, relativeTo);

    m_cropped_image.clear();
    m_display_cropped_image.clear();
    m_display_image.clear();
    m_quarter_turns = 0;
    m_true_width = m_true_height = 0;
    m_load_failure.clear();
    m_colour_later.reset();
    int tagTurns = 0, storedWidth = 0, storedHeight = 0, coverWidth = 0, coverHeight = 0;
    const PictureLoader::CoverChoice choose = [&](int w, int h, int& minW, int& minH) {
        cover(w, h, coverWidth, coverHeight);
        minW = coverWidth;
        minH = coverHeight;
    };
    if (!PictureLoader::loadChoosingCover(m_image, location, PictureLoader::Orientation::AsStored, choose, storedWidth,
                                          storedHeight, upright ? &tagTurns : nullptr, &m_load_failure, nullptr,
                                          m_one_render ? &m_colour_later : nullptr))
        return false;
    m_true_width = storedWidth;
    m_true_height = storedHeight;
    if (m_one_render)
        return true; // converted when resampled: only what the page shows of it is worth converting
    toThirtyTwoBits(m_image);
    if (reduceAnyFormat)
        reduceToCover(m_image, coverWidth, coverHeight);
    // Turned before the display copy is made from it, so that only one picture is turned.
    TurnPictures(tagTurns);
    makeDisplayCopy(m_display_image, m_image);
    return true;
}

bool CDrawableImage::decodeCopy(const std::string& location, int coverWidth, int coverHeight, int quarterTurns,
                                fipImage& copy, fipImage& display, int& storedWidth, int& storedHeight,
                                std::string& reason, const std::atomic<bool>* cancel, bool withDisplay)
{
    const PictureLoader::CoverChoice fixed = [&](int, int, int& w, int& h) {
        w = coverWidth;
        h = coverHeight;
    };
    if (!PictureLoader::loadChoosingCover(copy, location, PictureLoader::Orientation::AsStored, fixed, storedWidth,
                                          storedHeight, nullptr, &reason, cancel))
        return false;
    // Photos stay as decoded, 24 bits: widening a whole one costs as much as decoding it, and
    // drawing reads 24-bit pictures as they are.
    if (copy.getImageType() != FIT_BITMAP || copy.getBitsPerPixel() != 24)
        toThirtyTwoBits(copy);
    reduceToCover(copy, coverWidth, coverHeight);
    turnQuarters(copy, quarterTurns);
    if (withDisplay)
        makeDisplayCopy(display, copy);
    return true;
}

void CDrawableImage::setStoredSize(int width, int height)
{
    m_true_width = width;
    m_true_height = height;
    if (m_quarter_turns % 2 == 1)
        std::swap(m_true_width, m_true_height);
}

bool CDrawableImage::adoptCopy(fipImage& copy, fipImage& display, int quarterTurns, int storedWidth,
                               int storedHeight)
{
    if (!copy.isValid())
        return false;
    const bool turned = m_quarter_turns % 2 == 1;
    const int trueStoredW = turned ? m_true_height : m_true_width, trueStoredH = turned ? m_true_width : m_true_height;
    // A file that no longer has the size the composition was laid out for is another picture.
    if (trueStoredW > 0 && (storedWidth != trueStoredW || storedHeight != trueStoredH))
        return false;
    const bool copyTurned = quarterTurns % 2 == 1;
    const unsigned heldStoredW = !m_image.isValid() ? 0 : turned ? m_image.getHeight() : m_image.getWidth();
    if ((copyTurned ? copy.getHeight() : copy.getWidth()) <= heldStoredW)
        return false;
    m_true_width = turned ? storedHeight : storedWidth;
    m_true_height = turned ? storedWidth : storedHeight;
    // A copy held already at least as large as the display copies keeps them: they would come
    // out the same, and making them from a large copy costs this thread.
    const bool keepDisplay = m_image.isValid() && m_display_image.isValid() &&
                             std::max(m_image.getWidth(), m_image.getHeight()) >= unsigned(kDisplaySize);
    const bool keepCropDisplay = keepDisplay && m_cropped && m_display_cropped_image.isValid();
    fipImage displayCropped;
    if (keepCropDisplay)
        moveBitmap(displayCropped, m_display_cropped_image);
    moveBitmap(m_image, copy);
    // Turned while it was decoded: only a turn made since is left to make.
    const int more = ((m_quarter_turns - quarterTurns) % 4 + 4) % 4;
    turnQuarters(m_image, more);
    if (display.isValid()) {
        moveBitmap(m_display_image, display);
        turnQuarters(m_display_image, more);
    } else if (!keepDisplay) {
        makeDisplayCopy(m_display_image, m_image);
    }
    if (m_cropped) {
        MakeCroppedCopies(!keepCropDisplay);
        if (keepCropDisplay)
            moveBitmap(m_display_cropped_image, displayCropped);
    } else {
        m_cropped_image.clear();
        m_display_cropped_image.clear();
    }
    return true;
}

bool CDrawableImage::cropOnPicture(IntRect& n) const
{
    const IntRect& c = m_crop_rect;
    n = {std::min(c.left, c.right), std::min(c.top, c.bottom), std::max(c.left, c.right), std::max(c.top, c.bottom)};
    return n.left >= 0 && n.top >= 0 && n.right <= m_true_width && n.bottom <= m_true_height && n.right > n.left &&
           n.bottom > n.top;
}

void CDrawableImage::shownTrueSize(double& width, double& height) const
{
    IntRect n;
    if (m_missing) {
        // No picture to measure: the proportions it was laid out with stand for it.
        width = std::abs(m_position.right - m_position.left);
        height = std::abs(m_position.bottom - m_position.top);
    } else if (m_cropped && cropOnPicture(n)) {
        width = n.width();
        height = n.height();
    } else {
        width = m_true_width;
        height = m_true_height;
    }
}

bool CDrawableImage::reduced() const
{
    return m_image.isValid() && (int(m_image.getWidth()) < m_true_width || int(m_image.getHeight()) < m_true_height);
}

bool CDrawableImage::wantsSharperCopy(double width, double height, int& coverWidth, int& coverHeight) const
{
    if (!reduced() || m_one_render)
        return false;
    const fipImage& held = m_cropped && m_cropped_image.isValid() ? m_cropped_image : m_image;
    // A few percent short is rounding, not blur.
    if (held.getWidth() >= 0.95 * std::abs(width) && held.getHeight() >= 0.95 * std::abs(height))
        return false;
    IntRect n;
    const bool cropped = m_cropped && cropOnPicture(n);
    const bool turned = m_quarter_turns % 2 == 1;
    const int storedW = turned ? m_true_height : m_true_width, storedH = turned ? m_true_width : m_true_height;
    // A little more than shown, so that each step of a zoom does not ask again.
    constexpr double kAhead = 1.25;
    if (!coverSize({m_quarter_turns, cropped, m_crop_rect}, storedW, storedH, width * kAhead, height * kAhead,
                   coverWidth, coverHeight))
        coverWidth = coverHeight = 0; // the whole picture
    return true;
}

void CDrawableImage::restore(const State& s)
{
    TurnPictures(s.quarterTurns - m_quarter_turns); // turns the crop rectangle with the pictures
    m_position = s.position;
    m_rotated = s.rotated;
    m_angle = s.angle;
    if (s.crop != m_crop_rect) {
        m_crop_rect = s.crop;
        MakeCroppedCopies();
    }
    m_cropped = s.cropped;
}

void CDrawableImage::SetCrop(int left, int top, int right, int bottom)
{
    m_crop_rect = {left, top, right, bottom};
    MakeCroppedCopies();
    m_cropped = true;
}

void CDrawableImage::MakeCroppedCopies(bool display)
{
    m_cropped_image.clear();
    m_display_cropped_image.clear();
    if (!m_image.isValid())
        return;
    IntRect n;
    FIBITMAP* part = nullptr;
    if (cropOnPicture(n)) {
        const int cw = int(m_image.getWidth()), ch = int(m_image.getHeight());
        if (cw == m_true_width && ch == m_true_height) {
            part = FreeImage_Copy(m_image, n.left, n.top, n.right, n.bottom);
        } else {
            // The crop in the copy's pixels; never empty, however small the copy.
            auto scaled = [](int v, double f, int limit) { return std::clamp(int(roundHalfUp(v * f)), 0, limit); };
            const double sx = double(cw) / m_true_width, sy = double(ch) / m_true_height;
            int l = scaled(n.left, sx, cw), r = scaled(n.right, sx, cw);
            int t = scaled(n.top, sy, ch), b = scaled(n.bottom, sy, ch);
            if (r <= l)
                r = std::min(cw, l + 1), l = r - 1;
            if (b <= t)
                b = std::min(ch, t + 1), t = b - 1;
            part = FreeImage_Copy(m_image, l, t, r, b);
        }
    }
    // A rectangle the library refuses leaves the whole picture.
    if (part)
        m_cropped_image = part;
    else
        m_cropped_image = m_image;
    if (m_one_render) {
        if (part)
            m_image.clear(); // a one-render object shows only its crop from now on
    } else if (display) {
        makeDisplayCopy(m_display_cropped_image, m_cropped_image);
    }
}

void CDrawableImage::ReleasePictures()
{
    m_image.clear();
    m_cropped_image.clear();
    m_display_image.clear();
    m_display_cropped_image.clear();
}

void CDrawableImage::ResampleShownPicture(int width, int height)
{
    fipImage& shown = m_cropped ? m_cropped_image : m_image;
    if (width <= 0 || height <= 0 || !shown.isValid() ||
        (int(shown.getWidth()) == width && int(shown.getHeight()) == height))
        return;
    // A picture still as decoded (24 bits) is converted once, by Qt, straight from its own bits:
    // Qt's averaging scale takes 32-bit pixels only. Rows stay in FreeImage's bottom-up order
    // through the view and the scaling.
    const QImage scaled = pictureViewAsStored(shown)
                              .convertToFormat(QImage::Format_RGB32)
                              .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return;
    FIBITMAP* resampled = FreeImage_Allocate(width, height, 32);
    if (!resampled)
        return;
    for (int y = 0; y < height; ++y)
        std::memcpy(FreeImage_GetScanLine(resampled, y), scaled.constScanLine(y), size_t(width) * 4);
    shown = resampled;
}

void CDrawableImage::ConvertShownColours()
{
    if (!m_colour_later)
        return;
    fipImage& shown = m_cropped ? m_cropped_image : m_image;
    if (shown.isValid())
        m_colour_later->apply(shown);
    m_colour_later.reset();
}

const fipImage& CDrawableImage::rotatedSource() const
{
    if (m_full_resolution || m_one_render)
        return m_cropped ? m_cropped_image : m_image;
    return m_cropped ? m_display_cropped_image : m_display_image;
}

void CDrawableImage::InitPosition()
{
    const double W = m_paper_width, H = m_paper_height;
    double missingW = 0, missingH = 0;
    if (m_missing)
        shownTrueSize(missingW, missingH);
    PageRect& p = m_position;
    p.left = W / 2 - W / 4;
    p.right = W / 2 + W / 4;
    p.top = H / 2 - H / 4;
    p.bottom = H / 2 + H / 4;
    const double w = m_missing ? missingW : m_true_width, h = m_missing ? missingH : m_true_height;
    if (w <= 0 || h <= 0 || H <= 0)
        return;
    if (W / H < w / h) {
        const double t = ((p.bottom - p.top) - h * (p.right - p.left) / w) / 2;
        p.top += t;
        p.bottom -= t;
    } else {
        const double t = ((p.right - p.left) - w * (p.bottom - p.top) / h) / 2;
        p.left += t;
        p.right -= t;
    }
}

void CDrawableImage::ResizeWithScreenCoordinate(int handle, double dx, double dy)
{
    if (handle < 0 || handle > 7) {
        if (m_messages)
            m_messages->showMessage("Probleme in CDrawableImage::ResizeWithScreenCoordinate");
        return;
    }
    double w = 0, h = 0;
    shownTrueSize(w, h);
    const double r = h > 0 ? w / h : 1.0;
    m_position = ResizedRect(m_position, handle, pixelWidth() * dx, pixelHeight() * dy, r, m_paper_width,
                             m_paper_height);
    UpdateScreenRect();
}

void CDrawableImage::OriginalRatio()
{
    // While cropped, the crop's size; a crop rectangle that does not lie on the picture shows
    // the whole picture, so a broken rectangle never divides by zero.
    double w = 0, h = 0;
    shownTrueSize(w, h);
    if (w <= 0 || h <= 0)
        return;
    PageRect& p = m_position;
    if (h < w)
        p.bottom = p.top + (h / w) * (p.right - p.left);
    else
        p.right = p.left + (p.bottom - p.top) * (w / h);
    UpdateScreenRect();
}

void CDrawableImage::TurnPictures(int n)
{
    n = ((n % 4) + 4) % 4;
    if (n == 0)
        return;
    auto turn = [n](fipImage& picture) { turnQuarters(picture, n); };
    int width = m_true_width, height = m_true_height;
    turn(m_image);
    turn(m_display_image);
    if (m_cropped) {
        // Turning the cropped pictures gives exactly the crop of the turned picture.
        turn(m_cropped_image);
        turn(m_display_cropped_image);
        for (int i = 0; i < n; ++i) {
            const IntRect c = m_crop_rect;
            m_crop_rect = {c.top, width - c.right, c.bottom, width - c.left};
            std::swap(width, height);
        }
    }
    if (n % 2 == 1)
        std::swap(m_true_width, m_true_height);
    m_quarter_turns = (m_quarter_turns + n) % 4;
}

void CDrawableImage::Rotate90()
{
    TurnPictures(1);
    PageRect& p = m_position;
    const double width = p.right - p.left, height = p.bottom - p.top;
    p.bottom = p.top + width;
    p.right = p.left + height;
}

void CDrawableImage::ApplyQuarterTurns(int n)
{
    TurnPictures(n);
}

void CDrawableImage::drawMissing(Surface& surface) const
{
    // A light grey card with a cross and the file's name, in the picture's place and turn, so
    // that the page still shows what is missing where.
    QPainter& painter = surface.painter();
    const IntRect& r = m_screen_rect;
    const QRectF box(QPointF(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                     QSizeF(std::abs(r.width()), std::abs(r.height())));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, m_rotated && m_angle != 0);
    if (m_rotated && m_angle != 0) {
        const QPointF c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        painter.translate(c);
        painter.rotate(-m_angle); // as RotatePoint turns the corners
        painter.translate(-c);
    }
    painter.fillRect(box, QColor(235, 235, 235));
    QPen pen(QColor(150, 150, 150));
    pen.setWidth(0);
    painter.setPen(pen);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawLine(box.topLeft(), box.bottomRight() - QPointF(1, 1));
    painter.drawLine(box.topRight() - QPointF(1, 0), box.bottomLeft() - QPointF(0, 1));
    // Text needs the fonts of a graphical application; the command line draws the card alone.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        painter.restore();
        return;
    }
    const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(m_file_name))).fileName();
    QFont font = painter.font();
    font.setPixelSize(std::clamp(int(box.height() / 10), 6, 14));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(name, Qt::ElideMiddle, int(box.width()) - 8);
    if (!shown.isEmpty() && box.height() > metrics.height() + 4) {
        const QRectF label(box.center().x() - metrics.horizontalAdvance(shown) / 2.0 - 3,
                           box.center().y() - metrics.height() / 2.0 - 1, metrics.horizontalAdvance(shown) + 6,
                           metrics.height() + 2);
        painter.fillRect(label, QColor(235, 235, 235));
        painter.setPen(QColor(60, 60, 60));
        painter.drawText(label, Qt::AlignCenter, shown);
    }
    painter.restore();
}

void CDrawableImage::Draw(Surface& surface)
{
    UpdateScreenRect();
    if (m_missing) {
        drawMissing(surface);
        UpdateRegionAndHandles();
        return;
    }
    const bool pending = !hasPicture() && !m_one_render;
    if (!m_rotated || m_angle == 0) {
        // Unrotated pictures draw from full resolution; a rotated one whose angle came back to
        // exactly 0 still draws from the picture rotated drawing would use.
        surface.DrawPicture(pending ? placeholder() : m_rotated ? rotatedSource() : shownImage(), m_screen_rect);
    } else {
        const IntRect& r = m_screen_rect;
        const PointD c{double((r.left + r.right) / 2), double((r.top + r.bottom) / 2)};
        auto turned = [&](int x, int y) {
            const PointD q = RotatePoint(m_angle, {double(x), double(y)}, c);
            return IntPoint{int(std::trunc(q.x + 0.5)), int(std::trunc(q.y + 0.5))};
        };
        const IntPoint corners[3] = {turned(r.left, r.top), turned(r.right, r.top), turned(r.left, r.bottom)};
        surface.PlgBlt(corners, pending ? placeholder() : rotatedSource());
    }
    UpdateRegionAndHandles();
}

} // namespace tavol
