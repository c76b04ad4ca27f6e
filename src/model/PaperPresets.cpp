/*
 * Holds the table of named papers and reads a paper typed as text into a width and height in
 * centimetres. parsePaper lower-cases the text and strips one orientation suffix. It then reads
 * either a preset name or a WxH pair, with an optional mm, and turns the result to match the
 * suffix. Last, it checks the size against the document's paper limits. presetSize and
 * presetMatching convert between a preset and a width and height, and paperNames joins the names
 * in table order.
 */
#include "model/PaperPresets.h"

#include "model/NumberText.h"
#include "model/TavolDoc.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tavol {

namespace {

// Half a millimetre: a size typed to the millimetre still names its paper.
constexpr double kMatchTolerance = 0.05;

// Each entry gives its shorter side first, which presetSize and presetMatching rely on;
// paperPresets and paperNames keep this order.
constexpr PaperPreset kPresets[] = {
    {"A3", "A3 (29.7 \u00D7 42 cm)", 29.7, 42.0},
    {"A4", "A4 (21 \u00D7 29.7 cm)", 21.0, 29.7},
    {"A5", "A5 (14.8 \u00D7 21 cm)", 14.8, 21.0},
    {"A6", "A6 (10.5 \u00D7 14.8 cm)", 10.5, 14.8},
    {"Letter", "Letter (21.59 \u00D7 27.94 cm)", 21.59, 27.94},
    {"Legal", "Legal (21.59 \u00D7 35.56 cm)", 21.59, 35.56},
    {"10x15", "10 \u00D7 15 cm", 10.0, 15.0},
    {"13x18", "13 \u00D7 18 cm", 13.0, 18.0},
    {"15x20", "15 \u00D7 20 cm", 15.0, 20.0},
    {"20x30", "20 \u00D7 30 cm", 20.0, 30.0},
};

std::string lower(std::string_view text)
{
    std::string out(text);
    // Each byte goes through unsigned char because std::tolower takes only values an unsigned char
    // can hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool endsWith(const std::string& text, std::string_view end)
{
    // The size test keeps compare from starting before the beginning of text.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The whole of text as one number, nothing after it.
bool wholeNumber(std::string_view text, double& value)
{
    size_t used = 0;
    // Characters left after the number make used fall short, so "21cm" is refused; an empty part,
    // as in "x15", fails before any parsing.
    return !text.empty() && parseLeadingDouble(text, value, nullptr, &used) && used == text.size();
}

} // namespace

std::span<const PaperPreset> paperPresets()
{
    return kPresets;
}

void presetSize(const PaperPreset& preset, PaperOrientation orientation, double& width, double& height)
{
    // Only Landscape puts the long side across; Portrait puts it down.
    const bool across = orientation == PaperOrientation::Landscape;
    width = across ? preset.longSide : preset.shortSide;
    height = across ? preset.shortSide : preset.longSide;
}

const PaperPreset* presetMatching(double width, double height)
{
    // Ordering the two given sides lets one comparison per side match either way round: 29.7 x 21
    // and 21 x 29.7 both find A4.
    const double shorter = std::min(width, height), longer = std::max(width, height);
    for (const PaperPreset& preset : kPresets)
        if (std::abs(preset.shortSide - shorter) <= kMatchTolerance && std::abs(preset.longSide - longer) <= kMatchTolerance)
            return &preset;
    return nullptr;
}

std::optional<PaperText> parsePaper(std::string_view text)
{
    // Lowered once, so preset names, suffixes and "X" all match in any case.
    std::string name = lower(text);
    PaperText paper;
    // At most one suffix is removed, the first that matches.
    for (const auto& [suffix, orientation] : {std::pair{"-portrait", PaperOrientation::Portrait},
                                              std::pair{"-landscape", PaperOrientation::Landscape}}) {
        if (endsWith(name, suffix)) {
            name.resize(name.size() - std::string_view(suffix).size());
            paper.orientation = orientation;
            break;
        }
    }
    bool named = false;
    for (const PaperPreset& preset : kPresets) {
        // The photo papers' names are sizes in numbers, read as written below.
        if (std::isdigit(static_cast<unsigned char>(preset.name[0])) || name != lower(preset.name))
            continue;
        // A named preset starts landscape: "a4" gives 29.7 x 21 before any suffix turns it.
        presetSize(preset, PaperOrientation::Landscape, paper.width, paper.height);
        named = true;
        break;
    }
    if (!named) {
        double unit = 1;
        if (endsWith(name, "mm")) {
            name.resize(name.size() - 2);
            // Millimetres become centimetres: "100x150mm" gives 10 x 15.
            unit = 0.1;
        }
        // The first x splits width from height, and anything after the height makes the second
        // wholeNumber fail.
        const auto x = name.find('x');
        if (x == std::string::npos || !wholeNumber(std::string_view(name).substr(0, x), paper.width) ||
            !wholeNumber(std::string_view(name).substr(x + 1), paper.height))
            return std::nullopt;
        paper.width *= unit;
        paper.height *= unit;
    }
    if (paper.orientation) {
        const bool across = *paper.orientation == PaperOrientation::Landscape;
        // The sides swap only when the shape disagrees with the suffix, and a square never swaps.
        // For example, "a4-portrait" is 29.7 x 21, wider than it is high, so it becomes 21 x 29.7.
        if ((paper.width > paper.height) != across && paper.width != paper.height)
            std::swap(paper.width, paper.height);
    }
    // The limits are checked after the unit and the turn, so they apply to the final centimetres.
    if (!CTavolDoc::isSanePaperSize(paper.width, paper.height))
        return std::nullopt;
    return paper;
}

std::string paperNames()
{
    std::string names;
    for (const PaperPreset& preset : kPresets)
        names += (names.empty() ? "" : ", ") + std::string(preset.name);
    return names;
}

} // namespace tavol
