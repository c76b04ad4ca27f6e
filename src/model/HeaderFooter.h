#pragma once

#include "model/Geometry.h"
#include "model/TextStyle.h"

#include <string>

namespace tavol {

// The words at the top or the foot of every page of a composition: a left, a centre and a right
// text, each a template whose fields ({page}, {pages}, ...) are filled per page, in one style.
// Each lies in its third of a line kInset from the paper's edges. A plain value.
struct HeaderFooter {
    // Distance of the line from the paper's edges, in cm: inside what home printers can print.
    static constexpr double kInset = 0.6;

    std::string left, centre, right;
    TextStyle style = defaultStyle();

    bool present() const { return !left.empty() || !centre.empty() || !right.empty(); }
    friend bool operator==(const HeaderFooter&, const HeaderFooter&) = default;

    // The text of one part (0 left, 1 centre, 2 right).
    const std::string& part(int which) const { return which == 0 ? left : which == 1 ? centre : right; }
    // The line's height in cm.
    double boxHeight() const;
    // What a layout keeps free for it at its edge of the paper: inset, line and a gap; 0 when empty.
    double reserve() const;
    // The box of one part on a paper of width x height cm, at the top (a header) or the foot.
    PageRect box(int which, double paperWidth, double paperHeight, bool atFoot) const;

    static TextStyle defaultStyle();
};

} // namespace tavol
