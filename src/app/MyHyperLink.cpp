/*
 * Draws a label as a link whose text colour comes from two states, hovering and visited, through
 * textColour; every change of state goes through applyColour, which writes that colour into the
 * palette's window-text role. Pointer events drive hovering, and a left release inside the label
 * opens the target and marks it visited.
 */
#include "app/MyHyperLink.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace tavol {

CMyHyperLink::CMyHyperLink(QWidget* parent) : QLabel(parent)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    applyColour();
}

QColor CMyHyperLink::textColour() const
{
    if (m_visited)
        return QColor::fromRgb(kVisitedColour);
    if (m_hovering)
        return QColor::fromRgb(kHoverColour);
    return QColor::fromRgb(kLinkColour);
}

void CMyHyperLink::applyColour()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, textColour());
    setPalette(palette);
}

void CMyHyperLink::setHovering(bool hovering)
{
    // Repaints only on a real change, since every pointer step calls this.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    applyColour();
    repaint();
}

void CMyHyperLink::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QLabel::enterEvent(event);
}

void CMyHyperLink::leaveEvent(QEvent* event)
{
    setHovering(false);
    QLabel::leaveEvent(event);
}

void CMyHyperLink::mouseMoveEvent(QMouseEvent* event)
{
    setHovering(rect().contains(event->position().toPoint()));
    QLabel::mouseMoveEvent(event);
}

void CMyHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // An empty target is never handed over and reports opened as false; the link is marked
        // visited either way.
        const bool opened = !m_target.isEmpty() && QDesktopServices::openUrl(QUrl::fromUserInput(m_target));
        m_visited = true;
        applyColour();
        update();
        emit targetOpened(m_target, opened);
    }
    QLabel::mouseReleaseEvent(event);
}

} // namespace tavol
