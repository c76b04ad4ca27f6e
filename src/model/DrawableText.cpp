/*
 * Gives a text box its drawing, placement, resizing, quarter turns and undo state on top of
 * CDrawableObject, and cleans incoming text. Draw maps the position, paints the words wrapped in
 * the box, then refreshes the hit region and handles. Resizing splits a handle into its edges and
 * resizes each through ResizedRect. Rotate90 and GrowToHoldLines read m_quarter_turns to decide
 * which side of the box holds the lines.
 */
#include "model/DrawableText.h"

#include "platform/MessageService.h"

#include <QString>
#include <algorithm>

namespace tavol {

void CDrawableText::Draw(Surface& surface)
{
    // Done first: paintText turns the text about the centre of m_screen_rect, and
    // UpdateRegionAndHandles reads it afterwards.
    UpdateScreenRect();
    paintText(surface, m_position, m_text, m_style, m_quarter_turns, true, 0);
    UpdateRegionAndHandles();
}

void CDrawableText::InitPosition()
{
    const double W = m_paper_width, H = m_paper_height;
    // Kept between kMinimumSide and the paper height. The box spans W/4 to 3W/4: on 21 x 29.7 that
    // is 5.25 to 15.75.
    const double height = std::min(H, std::max(kMinimumSide, heightForLines()));
    m_position = {H / 2 - height / 2, H / 2 + height / 2, W / 4, W * 3 / 4};
}

double CDrawableText::heightForLines() const
{
    // Example: "a\nb" gives 2 lines; a trailing line feed counts as one more line.
    const int lines = 1 + int(std::count(m_text.begin(), m_text.end(), '\n'));
    return lines * m_style.lineHeight() + 0.2;
}

void CDrawableText::GrowToHoldLines()
{
    const double needed = heightForLines();
    PageRect& box = m_position;
    const bool turned = m_quarter_turns % 2 != 0;
    // Once turned, the lines run across the box, so its width has to hold them.
    double& end = turned ? box.right : box.bottom;
    const double start = turned ? box.left : box.top;
    const double edge = turned ? m_paper_width : m_paper_height;
    if (end - start < needed)
        end = edge > start ? std::min(edge, start + needed) : start + needed;
}

void CDrawableText::ResizeWithScreenCoordinate(int handle, double dx, double dy)
{
    if (handle < 0 || handle > 7) {
        if (m_messages)
            m_messages->showMessage("Probleme in CDrawableText::ResizeWithScreenCoordinate");
        return;
    }
    // A corner is its two edges moved each on its own axis.
    static constexpr int kVertical[8] = {4, 4, 6, 6, 4, -1, 6, -1};
    // Handle 0 maps to the top edge (4) and the left edge (7); -1 means that axis is not moved.
    // Each call clamps to the paper on its own, with ratio 1 unused for edges.
    static constexpr int kHorizontal[8] = {7, 5, 5, 7, -1, 5, -1, 7};
    const double pdx = pixelWidth() * dx, pdy = pixelHeight() * dy;
    if (kVertical[handle] >= 0)
        m_position = ResizedRect(m_position, kVertical[handle], 0, pdy, 1, m_paper_width, m_paper_height);
    if (kHorizontal[handle] >= 0)
        m_position = ResizedRect(m_position, kHorizontal[handle], pdx, 0, 1, m_paper_width, m_paper_height);
    UpdateScreenRect();
}

ObjectState CDrawableText::state() const
{
    ObjectState state = CDrawableObject::state();
    state.quarterTurns = m_quarter_turns;
    state.text = m_text;
    state.style = m_style;
    return state;
}

void CDrawableText::restore(const ObjectState& state)
{
    CDrawableObject::restore(state);
    m_quarter_turns = state.quarterTurns;
    m_text = state.text;
    m_style = state.style;
}

void CDrawableText::Rotate90()
{
    PageRect& p = m_position;
    const double w = p.right - p.left, h = p.bottom - p.top;
    // The sides swap in place, with no keeping on the paper.
    p.right = p.left + h;
    p.bottom = p.top + w;
    m_quarter_turns = (m_quarter_turns + 1) % 4;
    UpdateScreenRect();
}

std::string CDrawableText::cleaned(const std::string& text, bool* changed, size_t maxBytes)
{
    // Qt's decoder puts a replacement character for every byte that is not UTF-8.
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QString kept;
    kept.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded.at(i);
        // Both a lone CR and a CR LF pair become one line feed.
        if (c == QLatin1Char('\r')) {
            kept += QLatin1Char('\n');
            if (i + 1 < decoded.size() && decoded.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || (c.unicode() >= 0x20 && c.unicode() != 0x7f)) {
            kept += c;
        }
    }
    QByteArray bytes = kept.toUtf8();
    if (size_t(bytes.size()) > maxBytes) {
        qsizetype end = qsizetype(maxBytes);
        // Example: maxBytes 5 with a two-byte character at bytes 4 and 5; byte 5 is a continuation
        // byte, so end falls back to 4 and the whole character goes.
        while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80) // not inside a character
            --end;
        bytes.truncate(end);
    }
    std::string out(bytes.constData(), size_t(bytes.size()));
    if (changed)
        *changed = out != text;
    return out;
}

} // namespace tavol
