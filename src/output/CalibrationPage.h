#pragma once

// The calibration page: rulers of 100 and 150 mm across and down, drawn as vectors at their true
// length on a printer's page, and what a length measured on one of them says of the printer's
// scale. It never scales what it draws to the paper, never draws through a picture and stores
// nothing: a printer's scale is kept with its other output options by the desktop's settings.

#include "output/OutputGeometry.h"

#include <optional>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace tavol {

// Draws the page and reads measurements back. Stateless; user-interface thread, or any thread with
// a painter of its own (it draws text, which needs the application's fonts).
class CalibrationPage {
public:
    // The rulers' lengths, in millimetres.
    static constexpr double kShortRuler = 100;
    static constexpr double kLongRuler = 150;
    // A measurement further from the ruler than this part of its length is a misreading, not the
    // printer: drivers err by a few per cent.
    static constexpr double kTolerance = 0.10;
    static constexpr const char* kTitle = "Tavol calibration page";
    static constexpr const char* kInstructions = "Measure each ruler and type what you measured.";
    // The first line of what is told when the page cannot be printed; the reason follows.
    static constexpr const char* kFailed = "Printing the calibration page failed";

    // One ruler, in millimetres from the printable area's top-left: its zero at (x, y), running
    // length across (to the right) or down.
    struct Ruler {
        double x = 0;
        double y = 0;
        double length = 0;
        bool down = false;
        friend bool operator==(const Ruler&, const Ruler&) = default;
    };

    // Where the four rulers lie on a printable area of width x height mm: the two across above
    // the two down on upright paper, beside them on paper turned; nothing when neither fits.
    static std::optional<std::vector<Ruler>> layout(double width, double height);

    // Draws the page on a painter begun on a device's page whose paper and printable area are
    // area: title, instructions and rulers, every length its true one at the device's
    // resolution. False, with why in failure, when the printable area is too small for it.
    static bool draw(QPainter& painter, const PrintableArea& area, std::string* failure = nullptr);

    // The page alone on device, whose document it ends. False, with why, when the area is too
    // small or the device does not start.
    static bool print(QPagedPaintDevice& device, std::string* failure = nullptr);

    // The printer's scale from what the user measured on a ruler of rulerMm: measuredMm / rulerMm,
    // the factor OutputOptions::scaleX and scaleY take. Nothing when the measurement is not a
    // finite number or lies further than kTolerance from the ruler.
    static std::optional<double> scaleFromMeasure(double measuredMm, double rulerMm);

    // What the user is told of a measurement scaleFromMeasure refuses.
    static std::string measureProblem(double measuredMm, double rulerMm);
};

} // namespace tavol
