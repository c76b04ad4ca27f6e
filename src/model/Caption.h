#pragma once

#include "model/TextStyle.h"

#include <string>

namespace tavol {

struct PageRect;

// Where a caption lies against its picture's rectangle.
enum class CaptionPlace { Below, Above, Over };

// The words a picture carries: a template whose fields ({name}, {date}, ...) are filled from the
// picture, how they look and where they lie. It belongs to its picture: it moves, turns and goes
// with it. An empty template is no caption. A plain value.
struct Caption {
    // The room between a picture's edge and a caption beside it, in cm.
    static constexpr double kGap = 0.1;
    // The most lines a caption has: a caption is a line or two; more is a text box's work.
    static constexpr int kMaxLines = 4;

    std::string templ;
    TextStyle style = defaultStyle();
    CaptionPlace place = CaptionPlace::Below;

    bool present() const { return !templ.empty(); }
    friend bool operator==(const Caption&, const Caption&) = default;

    // Lines of the template (line breaks plus one), at most kMaxLines.
    int lines() const;
    // The height of the caption's box in cm: its lines at its size.
    double boxHeight() const;
    // What a layout sets aside for the caption of a picture beside it: the box and the gap; 0 for
    // no caption or one over the picture.
    double reserve() const;
    // The caption's box for a picture whose rectangle (unturned) is picture.
    PageRect box(const PageRect& picture) const;

    static TextStyle defaultStyle();
};

const char* placeName(CaptionPlace place);
bool placeFromName(const std::string& name, CaptionPlace& place);

} // namespace tavol
