#pragma once

#include <QRect>

class QFont;
class QWidget;

namespace tavol {

// Dialog templates give positions and sizes in dialog units: a quarter of the dialog font's
// average character width across, an eighth of its height down. This turns them into pixels
// for a font, so a dialog laid out from its template keeps its proportions whatever font the
// desktop gives it (with the usual 8-point font at 96 dpi a unit is 1.5 x 1.625 pixels).
// A widget helper of the framework layer (a tavol_ui source). User-interface thread only.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int x(int units) const { return (units * m_base_x + 2) / 4; }
    int y(int units) const { return (units * m_base_y + 4) / 8; }
    QRect rect(int left, int top, int width, int height) const
    {
        return {x(left), y(top), x(width), y(height)};
    }
    QSize size(int width, int height) const { return {x(width), y(height)}; }

    // Places child at the template's rectangle.
    void place(QWidget& child, int left, int top, int width, int height) const;

private:
    int m_base_x = 6;
    int m_base_y = 13;
};

} // namespace tavol
