/*
 * Places header or footer text in three equal columns inside kInset of the paper's edges, one line
 * high at the style's size, and tells how much of the page's height it takes.
 */
#include "model/HeaderFooter.h"

#include "model/Caption.h"

namespace tavol {

double HeaderFooter::boxHeight() const
{
    return style.lineHeight();
}

double HeaderFooter::reserve() const
{
    // An absent header or footer reserves nothing.
    return present() ? kInset + boxHeight() + Caption::kGap : 0;
}

PageRect HeaderFooter::box(int which, double paperWidth, double paperHeight, bool atFoot) const
{
    // which selects column 0, 1 or 2 from the left.
    const double third = (paperWidth - 2 * kInset) / 3;
    const double left = kInset + third * which;
    const double h = boxHeight();
    const double top = atFoot ? paperHeight - kInset - h : kInset;
    return {top, top + h, left, left + third};
}

TextStyle HeaderFooter::defaultStyle()
{
    TextStyle style;
    style.size = 9;
    return style;
}

} // namespace tavol
