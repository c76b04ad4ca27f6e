#pragma once

#include "model/TextStyle.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <string>
#include <vector>

class QPainter;

namespace tavol {

// Lays text out in a box measured in points and draws it there, the same on a screen, in a
// picture file and on a printer: a text is measured in units of a sixteenth of a point with an
// unhinted font at an integer pixel size, never at the device's resolution, so where its lines
// break does not depend on where it is drawn, and the painter's transform alone scales it to the
// device. Nothing drawn leaves the box: lines that do not fit are left out, the last one shown
// ends in an ellipsis, and the drawing is clipped to the box besides.
//
// Needs a QGuiApplication (the command line makes one on the offscreen platform). Any thread
// that has one; nothing here is shared.
namespace TextPainter {

// Layout units per point: font sizes are whole numbers of them.
constexpr double kUnitsPerPoint = 16;
// The least size a caption is shrunk to before its lines are cut.
constexpr double kLeastCaptionSize = 6;

// Text boxes wrap their paragraphs at word boundaries (a word wider than the box anywhere);
// captions keep each line of their template on one line and shrink, then cut, what is too wide.
enum class Flow { Wrap, LinePerLine };

struct Line {
    QString text;
    // In points from the box's top-left corner: where the line's advance starts and its baseline.
    double x = 0, baseline = 0;
    // Its advance and its height (ascent + descent) in points.
    double width = 0, height = 0;
};

struct Fit {
    double size = 0; // the size drawn at, in points
    bool shrunk = false;
    bool cut = false; // lines left out or ended with an ellipsis
    std::vector<Line> lines;
    // The font the lines were measured with, in layout units.
    QFont font;
};

// The font of style at size points, in layout units (pixel size size x kUnitsPerPoint).
QFont layoutFont(const TextStyle& style, double size);

// text (UTF-8) laid out in a box of width x height points. With leastSize below the style's size
// (captions), the size is lowered step by step down to leastSize until every line fits.
Fit fit(const std::string& text, const TextStyle& style, double width, double height, Flow flow,
        double leastSize = 0);

// Draws a fit on a painter whose transform maps the box's points to the device (see boxToDevice),
// clipped to the box of width x height points. The painter's state is left as it was.
void draw(QPainter& painter, const Fit& fit, const TextStyle& style, double width, double height);

// The transform from a box's own points to device pixels, for a box whose centre lies at
// (centreX, centreY) device pixels, scaled by pxPerPointX and pxPerPointY, turned by angle
// degrees (counter-clockwise on the page, as pictures turn) and then by quarterTurns quarter turns
// counter-clockwise; width x height are the box's sides in its own frame, before the turns.
QTransform boxToDevice(double centreX, double centreY, double pxPerPointX, double pxPerPointY, double angle,
                       int quarterTurns, double width, double height);

// The family this computer draws when family is asked for: family itself when installed (the
// generic names sans-serif, serif and monospace count as installed), else what fontconfig gives
// in its place.
std::string familyInUse(const std::string& family);

// A centimetre in points.
constexpr double kPointsPerCm = TextStyle::kPointsPerCm;

} // namespace TextPainter

} // namespace tavol
