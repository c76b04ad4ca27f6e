#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavol {

// The usual papers by name, and the one reading of a paper written as text that the paper size
// dialog and the command line share. Pure functions of their arguments; any thread.

// A paper people buy: its name as typed on the command line, as the dialog lists it, and its two
// sides in centimetres, the shorter first.
struct PaperPreset {
    const char* name;  // "A4", "10x15": case does not matter when typed
    const char* label; // "A4 (21 × 29.7 cm)"
    double shortSide;
    double longSide;
};

// A3, A4, A5, A6, Letter, Legal, then the photo papers 10 × 15, 13 × 18, 15 × 20 and 20 × 30 cm,
// in the order the dialog lists them.
std::span<const PaperPreset> paperPresets();

enum class PaperOrientation { Portrait, Landscape };

// A paper of width x height cm as preset turned that way: landscape puts the longer side across.
void presetSize(const PaperPreset& preset, PaperOrientation orientation, double& width, double& height);

// The preset whose sides are width and height, either way round, each within half a millimetre
// (what a size typed to the millimetre can miss by, e.g. 21.6 x 27.9 for Letter); null for none.
const PaperPreset* presetMatching(double width, double height);

// A paper read from text. orientation is set when the text ends in "-portrait" or "-landscape",
// and width x height is then turned that way.
struct PaperText {
    double width = 0;
    double height = 0;
    std::optional<PaperOrientation> orientation;
};

// Reads a paper:
//   NAME               a preset by name, its longer side across ("A4" is 29.7 x 21, the default
//                      paper); the photo papers are named by their sides in numbers, see below
//   WxH                width and height in centimetres, as written ("21x29.7", "10x15")
//   WxHmm              the same in millimetres ("100x150mm")
// each optionally followed by "-portrait" or "-landscape", which turns the paper so that its
// longer side goes down or across ("A4-portrait" is 21 x 29.7, "10x15-landscape" 15 x 10).
// Case does not matter; x may be X. Nothing for any other text or a paper the program cannot lay
// out (a side below CTavolDoc::kMinPaperSide or above kMaxPaperSide, not finite).
std::optional<PaperText> parsePaper(std::string_view text);

// "A3, A4, A5, A6, Letter, Legal, 10x15, 13x18, 15x20, 20x30": the names, for usage texts.
std::string paperNames();

} // namespace tavol
