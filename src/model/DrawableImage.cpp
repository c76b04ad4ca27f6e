/*
 * Implements the placed picture object. Loading goes through Load, which records the name and the
 * folder it was found from and then hands decoding to the HeldPicture member. Every pixel
 * operation (cutting a crop, turning, resampling, colour conversion, sharpening, release) is
 * delegated to that member, while this code keeps the geometry in true pixels after quarter turns.
 * Draw chooses between the missing-file card, a grey placeholder while pixels are pending, and the
 * full or display copy; a rotated object is drawn through PlgBlt from three turned corners. Undo
 * works through state() and restore(), and a missing picture hands back its record text only while
 * its state is unchanged.
 */
#include "model/DrawableImage.h"

#include "platform/TextPainter.h"

#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "platform/Surface.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

// What a picture still being decoded shows: a light grey patch where it will be.
const fipImage& placeholder()
{
    // Built once, on first use, and shared by every pending object; the 2 x 2 patch is stretched
    // by the surface to whatever rectangle it is drawn into.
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

namespace {
uint64_t nextSerial()
{
    // Atomic, so objects made on different threads never get the same number. The counter is
    // pre-incremented, so the first serial handed out is 1.
    static std::atomic<uint64_t> last{0};
    return ++last;
}
} // namespace

CDrawableImage::CDrawableImage() : m_serial(nextSerial()) {}

// Everything is copied except the serial: the copy takes a fresh one, so a decode addressed to the
// original's serial is not matched to the copy.
CDrawableImage::CDrawableImage(const CDrawableImage& o)
    : CDrawableObject(o),
      m_file_name(o.m_file_name),
      m_cropped(o.m_cropped),
      m_crop_rect(o.m_crop_rect),
      m_held(o.m_held), // fipImage copies are independent clones
      m_serial(nextSerial()),
      m_relative_to(o.m_relative_to),
      m_missing(o.m_missing),
      m_missing_reason(o.m_missing_reason),
      m_record_text(o.m_record_text),
      m_record_state(o.m_record_state),
      m_former_width(o.m_former_width),
      m_former_height(o.m_former_height)
{
    m_caption = o.m_caption;
    m_caption_text = o.m_caption_text;
}

void CDrawableImage::setMissing(int quarterTurns, const std::string& reason)
{
    m_missing = true;
    m_missing_reason = reason;
    // Kept as recorded, not turned: there is no picture to turn, and the crop stays in the
    // numbers the file gave, so saving writes the record back unchanged.
    m_held.forget(quarterTurns);
}

void CDrawableImage::keepRecordText(std::string text)
{
    m_record_text = std::move(text);
    // The state is snapshotted with the text. recordText compares against this snapshot, so any
    // move, crop, turn or caption change afterwards makes it return null.
    m_record_state = state();
}

const std::string* CDrawableImage::recordText() const
{
    return m_missing && !m_record_text.empty() && state() == m_record_state ? &m_record_text : nullptr;
}

void CDrawableImage::setFormerSize(int storedWidth, int storedHeight)
{
    // Negative sizes become 0, which relinked treats as an unknown former size.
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
    // The stored size is set before the turns are applied, so trueWidth and trueHeight below are
    // in the turned frame. The crop is copied after ApplyQuarterTurns while found is still
    // uncropped, so TurnPictures leaves it as recorded.
    found->setStoredSize(storedWidth, storedHeight);
    found->ApplyQuarterTurns(quarterTurns());
    found->m_crop_rect = m_crop_rect;
    found->m_cropped = m_cropped;
    if (m_cropped && m_former_width > 0 && m_former_height > 0 &&
        (m_former_width != storedWidth || m_former_height != storedHeight)) {
        // A smaller or larger copy of the picture: the crop keeps its place in proportion, each
        // side by its own factor, in the turned picture's frame as the numbers are.
        const bool across = quarterTurns() % 2 != 0;
        // When the picture lies across, the turned width corresponds to the former height. For
        // example, former 4000 x 3000 stored, now 2000 x 1500, one turn: trueWidth is 1500, so fx
        // = 1500 / 3000 = 0.5, and a crop of {100, 200, 900, 1000} becomes {50, 100, 450, 500}.
        const double fx = double(found->trueWidth()) / (across ? m_former_height : m_former_width);
        const double fy = double(found->trueHeight()) / (across ? m_former_width : m_former_height);
        // The clamp keeps the rounded value within int range before conversion, even for an
        // extreme factor.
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
    // An absolute path needs no folder, so relativeTo() stays empty for it.
    m_relative_to = FilePath::isAbsolute(path) ? std::string() : relativeTo;
}

bool CDrawableImage::LoadImageFile(const std::string& path, const std::string& relativeTo, int coverWidth,
                                   int coverHeight)
{
    // The choice ignores the stored size and always asks for the same cover.
    const CoverChoice fixed = [coverWidth, coverHeight](int, int, int& w, int& h) {
        w = coverWidth;
        h = coverHeight;
    };
    return Load(path, relativeTo, fixed, false, false);
}

bool CDrawableImage::LoadImageFileUpright(const std::string& path, const CoverChoice& cover)
{
    // Without a cover, the choice answers 0 x 0, which decodes the whole picture, and no format is
    // reduced after reading.
    if (!cover)
        return Load(path, {}, [](int, int, int& w, int& h) { w = h = 0; }, true, false);
    return Load(path, {}, cover, true, true);
}

bool CDrawableImage::Load(const std::string& path, const std::string& relativeTo, const CoverChoice& cover,
                          bool upright, bool reduceAnyFormat)
{
    // The folder is kept through FilePath::absolute, with "." standing for the working folder when
    // none is given. The read itself uses locate with relativeTo exactly as passed.
    Rename(path, relativeTo.empty() ? FilePath::absolute(".") : FilePath::absolute(relativeTo));
    return m_held.load(locate(path, relativeTo), cover, upright, reduceAnyFormat);
}

bool CDrawableImage::adoptCopy(fipImage& copy, fipImage& display, int quarterTurns, int storedWidth,
                               int storedHeight)
{
    return m_held.adopt(copy, display, quarterTurns, storedWidth, storedHeight, m_cropped, m_crop_rect);
}

void CDrawableImage::shownTrueSize(double& width, double& height) const
{
    IntRect n;
    if (m_missing) {
        // No picture to measure: the proportions it was laid out with stand for it.
        width = std::abs(m_position.right - m_position.left);
        height = std::abs(m_position.bottom - m_position.top);
    } else if (m_cropped && m_held.cropOnPicture(m_crop_rect, n)) {
        width = n.width();
        height = n.height();
    } else {
        width = trueWidth();
        height = trueHeight();
    }
}

bool CDrawableImage::wantsSharperCopy(double width, double height, int& coverWidth, int& coverHeight) const
{
    return m_held.wantsSharperCopy(m_cropped, m_crop_rect, width, height, coverWidth, coverHeight);
}

void CDrawableImage::restore(const State& s)
{
    // The difference is normalised in TurnPictures: going from 3 turns back to 1 passes -2, which
    // becomes 2.
    TurnPictures(s.quarterTurns - quarterTurns()); // turns the crop rectangle with the pictures
    m_position = s.position;
    m_rotated = s.rotated;
    m_angle = s.angle;
    // Cropped again: its cropped copies were dropped while it was not (a copy that arrived
    // meanwhile replaced the picture they were cut from), so they are cut again.
    if (s.crop != m_crop_rect || (s.cropped && !m_cropped)) {
        m_crop_rect = s.crop;
        m_held.cut(m_crop_rect);
    }
    m_cropped = s.cropped;
    m_caption = s.caption;
}

PageRect CDrawableImage::drawnExtent() const
{
    if (!m_caption.present())
        return m_position;
    const PageRect box = m_caption.box(m_position);
    // Only the vertical extent grows to take in the caption box; left and right stay the picture's
    // own.
    return {std::min(box.top, m_position.top), std::max(box.bottom, m_position.bottom), m_position.left,
            m_position.right};
}

void CDrawableImage::SetCrop(int left, int top, int right, int bottom)
{
    m_crop_rect = {left, top, right, bottom};
    m_held.cut(m_crop_rect);
    m_cropped = true;
}

void CDrawableImage::ReleasePictures()
{
    m_held.release();
}

void CDrawableImage::ResampleShownPicture(int width, int height)
{
    m_held.resampleShown(m_cropped, width, height);
}

void CDrawableImage::ConvertShownColours(const ColourConversion* printColours)
{
    m_held.convertShownColours(m_cropped, printColours);
}

void CDrawableImage::SharpenShownPicture(const UnsharpMask& mask)
{
    const fipImage& shown = shownImage();
    // The position's units times 10 give millimetres. For example, a shown picture of 1200 x 800
    // over 100 mm by 80 mm gives 12 and 10 pixels per millimetre, so the radius is scaled by their
    // mean, 11.
    const double widthMm = std::abs(m_position.right - m_position.left) * 10;
    const double heightMm = std::abs(m_position.bottom - m_position.top) * 10;
    // The negated comparisons also reject NaN extents.
    if (!mask.sharpens() || !shown.isValid() || !(widthMm > 0) || !(heightMm > 0))
        return;
    m_held.sharpenShown(m_cropped, mask, (shown.getWidth() / widthMm + shown.getHeight() / heightMm) / 2);
}

const fipImage& CDrawableImage::rotatedSource() const
{
    // A full-resolution or one-render object has no display copies, so it always draws from the
    // full picture.
    if (m_full_resolution || m_held.oneRender())
        return shownImage();
    return m_cropped ? displayCroppedImage() : displayImage();
}

void CDrawableImage::InitPosition()
{
    const double W = m_paper_width, H = m_paper_height;
    double missingW = 0, missingH = 0;
    if (m_missing)
        shownTrueSize(missingW, missingH);
    PageRect& p = m_position;
    // Starts from a box of half the paper's width and height, centred, then shrinks it along one
    // side to the picture's ratio. For example, on 20 x 30 paper the box is 10 x 15; a 4000 x 3000
    // picture has W/H = 0.67 < 1.33, so t = (15 - 7.5) / 2 = 3.75 and the box becomes 10 x 7.5.
    p.left = W / 2 - W / 4;
    p.right = W / 2 + W / 4;
    p.top = H / 2 - H / 4;
    p.bottom = H / 2 + H / 4;
    const double w = m_missing ? missingW : trueWidth(), h = m_missing ? missingH : trueHeight();
    // The guard also keeps the W / H division from seeing a zero height.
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
    // Only handle numbers 0 to 7 are accepted; anything else reports through the message service,
    // when one is set, and leaves the object as it was.
    if (handle < 0 || handle > 7) {
        if (m_messages)
            m_messages->showMessage("Probleme in CDrawableImage::ResizeWithScreenCoordinate");
        return;
    }
    double w = 0, h = 0;
    shownTrueSize(w, h);
    // With no known height the ratio falls back to 1.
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
    // The top-left corner and the edge along the longer side are kept. For example, a 300 x 200
    // crop in a box 10 wide sets the height to 200 / 300 x 10, about 6.67.
    if (h < w)
        p.bottom = p.top + (h / w) * (p.right - p.left);
    else
        p.right = p.left + (p.bottom - p.top) * (w / h);
    UpdateScreenRect();
}

void CDrawableImage::TurnPictures(int n)
{
    // Reduced to 0 to 3, so that -1 becomes 3 and a full turn does nothing.
    n = ((n % 4) + 4) % 4;
    if (n == 0)
        return;
    if (m_cropped) {
        int width = trueWidth(), height = trueHeight();
        for (int i = 0; i < n; ++i) {
            const IntRect c = m_crop_rect;
            // Each step maps {l, t, r, b} to {t, width - r, b, width - l} in the frame before that
            // step, then swaps the sides. For example, at 100 x 50 the crop {10, 5, 30, 20}
            // becomes {5, 70, 20, 90} in the 50 x 100 frame. The crop is turned before m_held.turn
            // so that trueWidth is still the unturned width.
            m_crop_rect = {c.top, width - c.right, c.bottom, width - c.left};
            std::swap(width, height);
        }
    }
    m_held.turn(n, m_cropped);
}

void CDrawableImage::Rotate90()
{
    TurnPictures(1);
    PageRect& p = m_position;
    // Width and height are swapped while the top-left corner stays where it was.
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
    // Antialiasing is enabled only for a turned card, where edges would otherwise be jagged.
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
    // The rectangle and the cross are pulled in by one pixel so that the cosmetic zero-width pen
    // stays inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawLine(box.topLeft(), box.bottomRight() - QPointF(1, 1));
    painter.drawLine(box.topRight() - QPointF(1, 0), box.bottomLeft() - QPointF(0, 1));
    // Text needs the fonts of a graphical application; the command line draws the card alone.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        painter.restore();
        return;
    }
    // Only the file's name is shown, without its folders.
    const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(m_file_name))).fileName();
    QFont font = painter.font();
    // The font size is a tenth of the card's height, kept between 6 and 14 pixels.
    font.setPixelSize(std::clamp(int(box.height() / 10), 6, 14));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(name, Qt::ElideMiddle, int(box.width()) - 8);
    // The label is drawn only when elision left some text and the card is taller than a line plus
    // margin.
    if (!shown.isEmpty() && box.height() > metrics.height() + 4) {
        // The label's backing patch reaches 3 pixels beyond the text on each side and 1 pixel
        // above and below, covering the cross behind the words.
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
    // A one-render object never uses the placeholder, even while it holds no pixels.
    const bool pending = !hasPicture() && !m_held.oneRender();
    if (m_missing) {
        drawMissing(surface);
    } else if (!m_rotated || m_angle == 0) {
        // Unrotated pictures draw from full resolution; a rotated one whose angle came back to
        // exactly 0 still draws from the picture rotated drawing would use.
        surface.DrawPicture(pending ? placeholder() : m_rotated ? rotatedSource() : shownImage(), m_screen_rect);
    } else {
        const IntRect& r = m_screen_rect;
        // The centre is computed in integer arithmetic, so an odd sum truncates before the
        // conversion to double.
        const PointD c{double((r.left + r.right) / 2), double((r.top + r.bottom) / 2)};
        auto turned = [&](int x, int y) {
            const PointD q = RotatePoint(m_angle, {double(x), double(y)}, c);
            return IntPoint{int(std::trunc(q.x + 0.5)), int(std::trunc(q.y + 0.5))};
        };
        // Top-left, top-right and bottom-left after turning are the three corners PlgBlt takes to
        // place the parallelogram.
        const IntPoint corners[3] = {turned(r.left, r.top), turned(r.right, r.top), turned(r.left, r.bottom)};
        surface.PlgBlt(corners, pending ? placeholder() : rotatedSource());
    }
    DrawCaption(surface);
    UpdateRegionAndHandles();
}

void CDrawableImage::DrawCaption(Surface& surface)
{
    UpdateScreenRect(); // the centre the picture turns about
    if (m_caption.present() && !m_caption_text.empty())
        paintText(surface, m_caption.box(m_position), m_caption_text, m_caption.style, 0, false,
                  std::min(m_caption.style.size, TextPainter::kLeastCaptionSize));
}

} // namespace tavol
