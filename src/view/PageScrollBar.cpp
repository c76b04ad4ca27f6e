#include "view/PageScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace tavol {

PageScrollBar::PageScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void PageScrollBar::setShownExtent(int extent)
{
    if (extent == m_shown)
        return;
    m_shown = extent;
    update();
}

QRect PageScrollBar::thumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void PageScrollBar::initStyleOption(QStyleOptionSlider* option) const
{
    QScrollBar::initStyleOption(option);
    // The style makes the thumb pageStep / (range + pageStep) of the groove: with the shown
    // extent there, that is shown / total.
    if (m_shown > 0)
        option->pageStep = m_shown;
}

} // namespace tavol
