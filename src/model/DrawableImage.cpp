#include "model/DrawableImage.h"

#include "model/PictureLoader.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "platform/PictureView.h"
#include "platform/Surface.h"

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
      m_one_render(o.m_one_render),
      m_relative_to(o.m_relative_to)
{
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
    return Load(path, relativeTo, coverWidth, coverHeight, false);
}

bool CDrawableImage::LoadImageFileUpright(const std::string& path)
{
    return Load(path, {}, 0, 0, true);
}

bool CDrawableImage::Load(const std::string& path, const std::string& relativeTo, int coverWidth, int coverHeight,
                          bool upright)
{
    Rename(path, relativeTo.empty() ? FilePath::absolute(".") : FilePath::absolute(relativeTo));
    const std::string location = locate(path, relativeTo);

    m_cropped_image.clear();
    m_display_cropped_image.clear();
    m_display_image.clear();
    m_quarter_turns = 0;
    m_load_failure.clear();
    int tagTurns = 0;
    if (!PictureLoader::load(m_image, location, PictureLoader::Orientation::AsStored, coverWidth, coverHeight,
                             upright ? &tagTurns : nullptr, &m_load_failure))
        return false;
    if (m_one_render)
        return true; // converted when resampled: only what the page shows of it is worth converting
    // A picture the library cannot convert stays as read.
    if (m_image.getImageType() != FIT_BITMAP || m_image.getBitsPerPixel() != 32)
        m_image.convertTo32Bits();
    // Turned before the display copy is made from it, so that only one picture is turned.
    TurnPictures(tagTurns);
    makeDisplayCopy(m_display_image, m_image);
    return true;
}

void CDrawableImage::SetCrop(int left, int top, int right, int bottom)
{
    m_crop_rect = {left, top, right, bottom};
    // A rectangle the library refuses leaves the whole picture.
    FIBITMAP* part = m_image.isValid() ? FreeImage_Copy(m_image, left, top, right, bottom) : nullptr;
    if (part)
        m_cropped_image = part;
    else
        m_cropped_image = m_image;
    if (!m_one_render)
        makeDisplayCopy(m_display_cropped_image, m_cropped_image);
    else if (part)
        m_image.clear(); // a one-render object shows only its crop from now on
    m_cropped = true;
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

const fipImage& CDrawableImage::rotatedSource() const
{
    if (m_full_resolution || m_one_render)
        return m_cropped ? m_cropped_image : m_image;
    return m_cropped ? m_display_cropped_image : m_display_image;
}

void CDrawableImage::InitPosition()
{
    const double W = m_paper_width, H = m_paper_height;
    PageRect& p = m_position;
    p.left = W / 2 - W / 4;
    p.right = W / 2 + W / 4;
    p.top = H / 2 - H / 4;
    p.bottom = H / 2 + H / 4;
    const double w = m_image.getWidth(), h = m_image.getHeight();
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
    const fipImage& shown = shownImage();
    const double r = shown.getHeight() > 0 ? double(shown.getWidth()) / shown.getHeight() : 1.0;
    m_position = ResizedRect(m_position, handle, pixelWidth() * dx, pixelHeight() * dy, r, m_paper_width,
                             m_paper_height);
    UpdateScreenRect();
}

void CDrawableImage::OriginalRatio()
{
    // While cropped, the cropped picture has exactly the crop's size; it is also what a crop
    // rectangle the library refused falls back to, so a broken rectangle never divides by zero.
    const fipImage& shown = shownImage();
    const double w = shown.getWidth(), h = shown.getHeight();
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
    auto turn = [n](fipImage& picture) {
        if (!picture.isValid())
            return;
        FIBITMAP* turned = FreeImage_Rotate(picture, 90.0 * n);
        if (!turned && picture.getImageType() == FIT_BITMAP && picture.convertTo32Bits())
            turned = FreeImage_Rotate(picture, 90.0 * n); // the depths the library does not turn (4 bits)
        if (turned)
            picture = turned;
    };
    int width = int(m_image.getWidth()), height = int(m_image.getHeight());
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

void CDrawableImage::Draw(Surface& surface)
{
    UpdateScreenRect();
    if (!m_rotated || m_angle == 0) {
        // Unrotated pictures draw from full resolution; a rotated one whose angle came back to
        // exactly 0 still draws from the picture rotated drawing would use.
        surface.DrawPicture(m_rotated ? rotatedSource() : shownImage(), m_screen_rect);
    } else {
        const IntRect& r = m_screen_rect;
        const PointD c{double((r.left + r.right) / 2), double((r.top + r.bottom) / 2)};
        auto turned = [&](int x, int y) {
            const PointD q = RotatePoint(m_angle, {double(x), double(y)}, c);
            return IntPoint{int(std::trunc(q.x + 0.5)), int(std::trunc(q.y + 0.5))};
        };
        const IntPoint corners[3] = {turned(r.left, r.top), turned(r.right, r.top), turned(r.left, r.bottom)};
        surface.PlgBlt(corners, rotatedSource());
    }
    UpdateRegionAndHandles();
}

} // namespace tavol
