/*
 * Implements what every object on the page shares: turning surface-pixel moves into centimetres
 * through m_page_rect and m_page_region, keeping the object on the paper, and deriving its surface
 * rectangle, hit region and eight handles. Callers write the page mapping first. UpdateScreenRect
 * then maps m_position, and UpdateRegionAndHandles builds region and handles from that result.
 * paintText draws text under the same mapping and the object's rotation. It lays text out through
 * fitted, which keeps only the last layout in m_fit.
 */
#include "model/DrawableObject.h"

#include "platform/Surface.h"
#include "platform/TextPainter.h"

#include <QPainter>
#include <cmath>

namespace tavol {

// m_fit is left out as well, so the copy lays its text out afresh on its first paintText instead
// of sharing the original's cached layout.
CDrawableObject::CDrawableObject(const CDrawableObject& o)
    : m_paper_width(o.m_paper_width),
      m_paper_height(o.m_paper_height),
      m_position(o.m_position),
      m_page_rect(o.m_page_rect),
      m_screen_rect(o.m_screen_rect),
      m_page_region(o.m_page_region),
      m_handles(o.m_handles),
      m_rotated(o.m_rotated),
      m_angle(o.m_angle),
      m_full_resolution(o.m_full_resolution),
      m_paper_colour(o.m_paper_colour),
      m_messages(o.m_messages)
{
    // A copy starts with an empty region: it has not been drawn yet.
}

CDrawableObject::~CDrawableObject() = default;

double CDrawableObject::pixelWidth() const
{
    // The +1 counts both edge pixels, as PageToScreen does. Example: region 0..21 cm on a page
    // rect from 0 to 209 gives 21 / 210 = 0.1 cm per pixel.
    return (m_page_region.right - m_page_region.left) / double(m_page_rect.right - m_page_rect.left + 1);
}

double CDrawableObject::pixelHeight() const
{
    return (m_page_region.bottom - m_page_region.top) / double(m_page_rect.bottom - m_page_rect.top + 1);
}

void CDrawableObject::UpdateScreenRect()
{
    m_screen_rect = PageToScreen(m_page_rect, m_page_region, m_position);
}

void CDrawableObject::MoveWithScreenCoordinate(int dx, int dy)
{
    // Example: 10 pixels at 0.1 cm per pixel moves the object 1 cm.
    MoveBy(pixelWidth() * dx, pixelHeight() * dy);
}

void CDrawableObject::MoveBy(double pdx, double pdy)
{
    const PageRect& p = m_position;
    // Shifted, never shrunk. Example: paper 21 wide, left 20, right 23 gives an excess of 2, so
    // the result is left 18, right 21.
    m_position = keptOnPaper({p.top + pdy, p.bottom + pdy, p.left + pdx, p.right + pdx}, m_paper_width, m_paper_height);
    // Only the surface rectangle follows the move; region and handles wait for the next Draw.
    UpdateScreenRect();
}

void CDrawableObject::UpdateRegionAndHandles()
{
    const IntRect& r = m_screen_rect;
    m_region = Region::CreateRectRgn(r);
    // Example: left -3, right 0 gives -1, not -2.
    const int mx = (r.left + r.right) / 2; // C++ division cuts toward zero
    const int my = (r.top + r.bottom) / 2;
    // The order is the handle numbering: corners clockwise from top-left (0..3), then the
    // midpoints of the top, right, bottom and left edges (4..7).
    m_handles = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                 {mx, r.top},     {r.right, my},    {mx, r.bottom},      {r.left, my}};
}

ObjectState CDrawableObject::state() const
{
    ObjectState state;
    state.position = m_position;
    state.rotated = m_rotated;
    state.angle = m_angle;
    return state;
}

void CDrawableObject::restore(const ObjectState& state)
{
    // Fields only: m_screen_rect keeps its old value until UpdateScreenRect or a Draw runs.
    m_position = state.position;
    m_rotated = state.rotated;
    m_angle = state.angle;
}

void CDrawableObject::paintText(Surface& surface, const PageRect& box, const std::string& text, const TextStyle& style,
                                int quarterTurns, bool wrap, double leastSize) const
{
    const double regionW = m_page_region.right - m_page_region.left, regionH = m_page_region.bottom - m_page_region.top;
    // The negated test also turns away NaN, so a zero, negative or undefined region draws nothing.
    if (!(regionW > 0) || !(regionH > 0))
        return;
    // Surface pixels per centimetre, as PageToScreen counts them.
    const double sx = double(m_page_rect.right - m_page_rect.left + 1) / regionW;
    const double sy = double(m_page_rect.bottom - m_page_rect.top + 1) / regionH;
    // The same scale as PageToScreen, but left unrounded, so text sits at fractional pixels.
    const double left = m_page_rect.left + sx * (box.left - m_page_region.left);
    const double right = m_page_rect.left + sx * (box.right - m_page_region.left);
    const double top = m_page_rect.top + sy * (box.top - m_page_region.top);
    const double bottom = m_page_rect.top + sy * (box.bottom - m_page_region.top);
    // The layout works in points; dividing sx and sy by kPointsPerCm below turns points into
    // surface pixels.
    double width = (box.right - box.left) * TextPainter::kPointsPerCm;
    double height = (box.bottom - box.top) * TextPainter::kPointsPerCm;
    if (!(width > 0) || !(height > 0) || !std::isfinite(left + right + top + bottom))
        return;
    // The double modulo also catches negative turns: -1 gives ((-1) + 4) % 2 = 1. The text is then
    // laid out in the box with its sides swapped.
    if (((quarterTurns % 4) + 4) % 2 != 0)
        std::swap(width, height);
    QTransform transform =
        TextPainter::boxToDevice((left + right) / 2, (top + bottom) / 2, sx / TextPainter::kPointsPerCm,
                                 sy / TextPainter::kPointsPerCm, 0, quarterTurns, width, height);
    if (m_rotated && m_angle != 0 && std::isfinite(m_angle)) {
        const IntRect& r = m_screen_rect;
        // The same integer-divided centre the handle midpoints use. The turn is composed after the
        // box transform, so it turns the finished text.
        const double cx = double((r.left + r.right) / 2), cy = double((r.top + r.bottom) / 2);
        // Negated so that a positive m_angle turns counter-clockwise on the surface, as
        // RotatePoint does.
        transform *= QTransform().translate(cx, cy).rotate(-std::fmod(m_angle, 360.0)).translate(-cx, -cy);
    }
    // The reference points into m_fit and stays valid only until fitted is next called with a
    // different key.
    const TextPainter::Fit& fit = fitted(text, style, width, height, wrap, leastSize);
    QPainter& painter = surface.painter();
    painter.save();
    // Combined with what the surface has already set; save and restore undo it.
    painter.setWorldTransform(transform, true);
    if (style.paperBehind) {
        // Antialiased only when turned, so an upright fill keeps crisp edges.
        painter.setRenderHint(QPainter::Antialiasing, m_rotated && m_angle != 0);
        painter.fillRect(QRectF(0, 0, width, height), toQColor(surface.ink(m_paper_colour)));
    }
    TextStyle inked = style;
    // Both the text and the paper colour go through surface.ink before use.
    inked.colour = surface.ink(style.colour);
    TextPainter::draw(painter, fit, inked, width, height);
    painter.restore();
}

const TextPainter::Fit& CDrawableObject::fitted(const std::string& text, const TextStyle& style, double width,
                                               double height, bool wrap, double leastSize) const
{
    // Laying text out is what costs; a page repainted, or drawn at another resolution, lays out
    // the same words in the same box the same way.
    FitKey key{text, style, width, height, wrap, leastSize};
    // Every key field is compared, so changing the text, style, box size, wrap or least size lays
    // the text out again. Only one entry is kept, so two texts drawn in turn are each laid out
    // every time.
    if (!m_fit || !(m_fit->first == key)) {
        TextPainter::Fit fit =
            TextPainter::fit(text, style, width, height, wrap ? TextPainter::Flow::Wrap : TextPainter::Flow::LinePerLine,
                             leastSize);
        // Replacing the pair frees the previous layout.
        m_fit = std::make_shared<std::pair<FitKey, TextPainter::Fit>>(std::move(key), std::move(fit));
    }
    return m_fit->second;
}

} // namespace tavol
