#include "model/HeldPicture.h"

#include "model/NumberText.h"
#include "model/PictureCover.h"
#include "model/PictureDecoding.h"
#include "model/PictureLoader.h"
#include "platform/ColourConversion.h"
#include "platform/PictureView.h"

#include <algorithm>
#include <cmath>

namespace tavol {

bool HeldPicture::load(const std::string& location, const CoverChoice& cover, bool upright, bool reduceAnyFormat)
{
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
    turn(tagTurns, false);
    makeDisplayCopy(m_display_image, m_image);
    return true;
}

void HeldPicture::setStoredSize(int width, int height)
{
    m_true_width = width;
    m_true_height = height;
    if (m_quarter_turns % 2 == 1)
        std::swap(m_true_width, m_true_height);
}

void HeldPicture::forget(int quarterTurns)
{
    release();
    m_true_width = m_true_height = 0;
    m_quarter_turns = ((quarterTurns % 4) + 4) % 4;
}

void HeldPicture::release()
{
    m_image.clear();
    m_cropped_image.clear();
    m_display_image.clear();
    m_display_cropped_image.clear();
}

bool HeldPicture::adopt(fipImage& copy, fipImage& display, int quarterTurns, int storedWidth, int storedHeight,
                        bool cropped, const IntRect& crop)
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
    const bool keepCropDisplay = keepDisplay && cropped && m_display_cropped_image.isValid();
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
    if (cropped) {
        cut(crop, !keepCropDisplay);
        if (keepCropDisplay)
            moveBitmap(m_display_cropped_image, displayCropped);
    } else {
        m_cropped_image.clear();
        m_display_cropped_image.clear();
    }
    return true;
}

bool HeldPicture::cropOnPicture(const IntRect& c, IntRect& n) const
{
    return cropOnPicture(c, m_true_width, m_true_height, n);
}

bool HeldPicture::cropOnPicture(const IntRect& c, int width, int height, IntRect& n)
{
    n = {std::min(c.left, c.right), std::min(c.top, c.bottom), std::max(c.left, c.right), std::max(c.top, c.bottom)};
    return n.left >= 0 && n.top >= 0 && n.right <= width && n.bottom <= height && n.right > n.left && n.bottom > n.top;
}

bool HeldPicture::reduced() const
{
    return m_image.isValid() && (int(m_image.getWidth()) < m_true_width || int(m_image.getHeight()) < m_true_height);
}

bool HeldPicture::wantsSharperCopy(bool cropped, const IntRect& crop, double width, double height, int& coverWidth,
                                   int& coverHeight) const
{
    if (!reduced() || m_one_render)
        return false;
    const fipImage& held = cropped && m_cropped_image.isValid() ? m_cropped_image : m_image;
    // A few percent short is rounding, not blur.
    if (held.getWidth() >= 0.95 * std::abs(width) && held.getHeight() >= 0.95 * std::abs(height))
        return false;
    IntRect n;
    const bool cropShown = cropped && cropOnPicture(crop, n);
    const bool turned = m_quarter_turns % 2 == 1;
    const int storedW = turned ? m_true_height : m_true_width, storedH = turned ? m_true_width : m_true_height;
    // A little more than shown, so that each step of a zoom does not ask again.
    constexpr double kAhead = 1.25;
    if (!coverSize({m_quarter_turns, cropShown, crop}, storedW, storedH, width * kAhead, height * kAhead, coverWidth,
                   coverHeight))
        coverWidth = coverHeight = 0; // the whole picture
    return true;
}

void HeldPicture::cut(const IntRect& crop, bool display)
{
    m_cropped_image.clear();
    m_display_cropped_image.clear();
    if (!m_image.isValid())
        return;
    IntRect n;
    FIBITMAP* part = nullptr;
    if (cropOnPicture(crop, n)) {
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
            m_image.clear(); // a render's picture shows only its crop from now on
    } else if (display) {
        makeDisplayCopy(m_display_cropped_image, m_cropped_image);
    }
}

void HeldPicture::turn(int n, bool withCrop)
{
    n = ((n % 4) + 4) % 4;
    if (n == 0)
        return;
    turnQuarters(m_image, n);
    turnQuarters(m_display_image, n);
    if (withCrop) {
        // Turning the cropped pictures gives exactly the crop of the turned picture.
        turnQuarters(m_cropped_image, n);
        turnQuarters(m_display_cropped_image, n);
    } else {
        m_cropped_image.clear();
        m_display_cropped_image.clear();
    }
    if (n % 2 == 1)
        std::swap(m_true_width, m_true_height);
    m_quarter_turns = (m_quarter_turns + n) % 4;
}

void HeldPicture::resampleShown(bool cropped, int width, int height)
{
    resampleTo(cropped ? m_cropped_image : m_image, width, height);
}

void HeldPicture::sharpenShown(bool cropped, const UnsharpMask& mask, double pixelsPerMm)
{
    sharpen(cropped ? m_cropped_image : m_image, mask, pixelsPerMm);
}

void HeldPicture::convertShownColours(bool cropped, const ColourConversion* then)
{
    fipImage& shown = cropped ? m_cropped_image : m_image;
    if (m_colour_later && shown.isValid())
        m_colour_later->apply(shown);
    m_colour_later.reset();
    if (then && shown.isValid())
        then->apply(shown);
}

} // namespace tavol
