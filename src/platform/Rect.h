#pragma once

#include <cstdint>

namespace tavol {

// A colour as the program stores it: 0x00BBGGRR.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xff) | (COLORREF(g & 0xff) << 8) | (COLORREF(b & 0xff) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xff); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xff); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xff); }

struct IntPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

// A surface rectangle: integer pixels, left, top, right, bottom, with right and bottom outside.
struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    // PtInRect: left <= x < right and top <= y < bottom.
    bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    IntRect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    IntRect deflated(int d) const { return {left + d, top + d, right - d, bottom - d}; }
    friend bool operator==(const IntRect&, const IntRect&) = default;
};

// A rectangular hit-test region. Like a region made from a rectangle, it holds the
// normalised rectangle, so an inverted rectangle still covers the pixels between its edges.
class Region {
public:
    Region() = default;
    static Region CreateRectRgn(const IntRect& r)
    {
        Region g;
        g.m_rect = {r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
                    r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
        return g;
    }
    bool isEmpty() const { return m_rect.isEmpty(); }
    bool PtInRegion(int x, int y) const { return m_rect.contains(x, y); }
    const IntRect& bounds() const { return m_rect; }

private:
    IntRect m_rect;
};

} // namespace tavol
