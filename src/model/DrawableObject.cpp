#include "model/DrawableObject.h"

namespace tavol {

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
      m_messages(o.m_messages)
{
    // A copy starts with an empty region: it has not been drawn yet.
}

CDrawableObject::~CDrawableObject() = default;

double CDrawableObject::pixelWidth() const
{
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
    MoveBy(pixelWidth() * dx, pixelHeight() * dy);
}

void CDrawableObject::MoveBy(double pdx, double pdy)
{
    const PageRect& p = m_position;
    m_position = keptOnPaper({p.top + pdy, p.bottom + pdy, p.left + pdx, p.right + pdx}, m_paper_width, m_paper_height);
    UpdateScreenRect();
}

void CDrawableObject::UpdateRegionAndHandles()
{
    const IntRect& r = m_screen_rect;
    m_region = Region::CreateRectRgn(r);
    const int mx = (r.left + r.right) / 2; // C++ division cuts toward zero
    const int my = (r.top + r.bottom) / 2;
    m_handles = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                 {mx, r.top},     {r.right, my},    {mx, r.bottom},      {r.left, my}};
}

} // namespace tavol
