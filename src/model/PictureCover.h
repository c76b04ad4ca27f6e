#pragma once

#include "model/Geometry.h"
#include "model/UnsharpMask.h"
#include "platform/Rect.h"

namespace tavol {

// How large a picture must be decoded for a place it is shown at. Pure arithmetic, any thread.
//
// The page a picture is decoded for: its size in device pixels and the paper it shows.
struct ShownPage {
    int width = 0, height = 0;
    double paperWidth = 0, paperHeight = 0;
    // For a render: a picture smaller than its rectangle is resampled up to it too (a page of
    // pixels); else it keeps its own size and the device scales it as it draws (a PDF, a printer).
    bool enlarge = true;
    // For a render: how each picture is sharpened once resampled (nothing by default).
    UnsharpMask sharpening = {};
};

// Where a rectangle of the paper lands on the page, in its pixels.
IntRect onShownPage(const ShownPage& page, const PageRect& position);

// What an object shows of its picture: quarter turns made since the file, and its crop (in the
// turned picture's true pixels) while cropped.
struct ShownPart {
    int quarterTurns = 0;
    bool cropped = false;
    IntRect crop;
};

// The size, in the picture's pixels as its file stores them (storedW x storedH), that the picture
// must be decoded to cover so that what the object shows of it has at least shownW x shownH
// pixels. False when nothing smaller than the whole picture will do, or when the crop does not
// lie on the picture (it then shows the whole picture, decoded whole).
bool coverSize(const ShownPart& part, int storedW, int storedH, double shownW, double shownH, int& coverW,
               int& coverH);

} // namespace tavol
