#pragma once

#include <optional>
#include <string>

namespace tavol {

// How colours are brought into a printer's gamut.
enum class RenderingIntent {
    Perceptual,           // the whole picture compressed into the gamut, relations kept
    RelativeColorimetric, // colours in gamut kept exactly, the others clipped to its edge
};

// How strongly a print is sharpened after it is resampled to its printed size.
enum class Sharpening { None, Low, Standard, High };

// The paper's surface: matte paper spreads ink more and takes more sharpening.
enum class PaperFinish { Matte, Glossy };

// How a page reaches paper or a file beyond its geometry: the colours it is printed in, its
// sharpening, the marks around its pictures and the printer's own scale. One structure that the
// output dialogs and the command line fill alike and every way of output takes; the default is
// what output always was (sRGB, no sharpening, no marks, no correction).
struct OutputOptions {
    // The ICC profile of the printer and paper (or a lab's) the page is converted into; empty for
    // sRGB as it is.
    std::string printerProfile;
    RenderingIntent intent = RenderingIntent::RelativeColorimetric;
    bool blackPointCompensation = true;

    Sharpening sharpening = Sharpening::None;
    PaperFinish finish = PaperFinish::Glossy;

    // Thin lines at the corners of each picture, outside it, to cut photo-size prints along.
    bool cutMarks = false;
    // Pictures that touch the paper's edge are drawn kBleedMm further out, for borderless printing.
    bool bleed = false;
    static constexpr double kBleedMm = 2.0;

    // The printer's own error of scale, measured on a calibration page: a length the page asks
    // for is printed scaleX (across) and scaleY (down) times as long, so true-size prints come
    // out exact. 1 for a printer never measured.
    double scaleX = 1.0;
    double scaleY = 1.0;

    bool operator==(const OutputOptions&) const = default;
};

// The words the command line and the settings use for the choices above, and back.
const char* intentName(RenderingIntent intent);             // "perceptual", "relative"
std::optional<RenderingIntent> intentNamed(const std::string& name);
const char* sharpeningName(Sharpening sharpening);           // "none", "low", "standard", "high"
std::optional<Sharpening> sharpeningNamed(const std::string& name);
const char* finishName(PaperFinish finish);                  // "matte", "glossy"
std::optional<PaperFinish> finishNamed(const std::string& name);

} // namespace tavol
