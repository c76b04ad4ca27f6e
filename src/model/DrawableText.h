#pragma once

#include "model/DrawableObject.h"
#include "model/TextStyle.h"

#include <string>

namespace tavol {

// A text box on the page: its words (UTF-8, lines separated by line feeds), how they look, its
// place, its free turn and its quarter turns, which turn the words within the box. It is selected,
// moved, resized, turned, stacked and undone like a picture, and holds no pixels: the words are
// laid out and drawn wherever the page is drawn, sharp at any resolution.
// User-interface thread, or the thread a render draws on.
class CDrawableText : public CDrawableObject {
public:
    // The longest text taken, in bytes: a page of text is a few thousand; more is a file made to
    // exhaust the layout.
    static constexpr size_t kMaxTextBytes = 64 * 1024;

    CDrawableText() = default;
    CDrawableText(const CDrawableText& other) = default;

    std::string GetType() const override { return "text"; }
    std::unique_ptr<CDrawableObject> clone() const override { return std::make_unique<CDrawableText>(*this); }
    void Draw(Surface& surface) override;
    // A box of half the paper's width, as tall as its lines at its size, in the paper's middle.
    void InitPosition() override;
    // Every handle moves freely: a text box has no proportions of its own to keep.
    void ResizeWithScreenCoordinate(int handle, double dx, double dy) override;
    ObjectState state() const override;
    void restore(const ObjectState& state) override;

    // The height its lines need at its size, with a little room above and below, in cm.
    double heightForLines() const;
    // A box too low for its lines at its size grows down (across, when turned a quarter) to hold
    // them, never past the paper; it never shrinks. Called when words or style change, so that
    // no line the user typed or enlarged is cut off.
    void GrowToHoldLines();

    // A quarter turn counter-clockwise: the rectangle keeps its top-left corner and swaps width
    // and height, and the words turn with it.
    void Rotate90() override;

    // Text as the user or a file gave it, made fit to hold: line ends made line feeds, invalid
    // UTF-8 replaced, control characters other than tabs and line feeds dropped, at most
    // maxBytes (cut at a character's start). changed, when given, tells whether anything was.
    static std::string cleaned(const std::string& text, bool* changed = nullptr, size_t maxBytes = kMaxTextBytes);

    std::string m_text;
    TextStyle m_style;
    int m_quarter_turns = 0;
};

} // namespace tavol
