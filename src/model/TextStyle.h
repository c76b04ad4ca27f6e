#pragma once

#include "platform/Rect.h"

#include <string>

namespace tavol {

enum class TextAlign { Left, Centre, Right };

// How a piece of text on the page looks: its font (a family name as fontconfig knows it, kept as
// the file asked for it even when this computer has another in its place), its size in points on
// the paper (12 pt prints 12 pt whatever the resolution), colour, weight, slant, alignment, and
// whether the paper's colour lies behind it (hiding what is below) or nothing does. A plain value.
struct TextStyle {
    // The family a new text takes: one that every Debian desktop has (fonts-dejavu-core).
    static constexpr const char* kDefaultFamily = "DejaVu Sans";
    // What a size is held within: below a point nothing is readable on paper; above a thousand
    // points (35 cm letters) the number is a mistake or made to exhaust the font engine.
    static constexpr double kMinSize = 1.0;
    static constexpr double kMaxSize = 1000.0;
    // The longest family name taken; fontconfig's are a few dozen characters.
    static constexpr size_t kMaxFamilyBytes = 200;
    // A centimetre in points.
    static constexpr double kPointsPerCm = 72.0 / 2.54;
    // A line's height for its size, in points per point of size: what is set aside per line.
    static constexpr double kLineFactor = 1.25;

    std::string family = kDefaultFamily;
    double size = 12;
    COLORREF colour = RGB(0, 0, 0);
    bool bold = false;
    bool italic = false;
    TextAlign align = TextAlign::Left;
    bool paperBehind = false;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;

    // size held within kMinSize..kMaxSize (a size that is not a number becomes 12); false when it
    // had to change.
    bool clampSize();
    // The height of one line at this size, in cm.
    double lineHeight() const { return size * kLineFactor / kPointsPerCm; }
};

// The names alignment is written under, and back; false for an unknown name.
const char* alignName(TextAlign align);
bool alignFromName(const std::string& name, TextAlign& align);

} // namespace tavol
