#pragma once

// A picture of a composition's first page for file managers and the like: the page opened as the
// command line opens a composition for one render (pictures checked from their headers, decoded
// no larger than the thumbnail shows them and freed once drawn), drawn by the output rendering and
// written as PNG whatever the name of the file. Changes no composition and writes no file but the
// one it is given, and that one only whole.

#include "model/CompositionReader.h"
#include "output/OutputGeometry.h"

#include <string>

namespace tavol {

class CTavolDoc;
class MessageService;

// Any one thread at a time per document (it draws the document's objects).
class CompositionThumbnail {
public:
    // The largest side asked for that is drawn: file managers ask 128 to 1024.
    static constexpr int kMaxSide = 4096;

    // The pixel size of a thumbnail of a paperWidth x paperHeight page that fits maxSide x maxSide:
    // the longer side maxSide, the other in proportion, rounded and at least 1.
    static OutputSize sizeFor(double paperWidth, double paperHeight, int maxSide);
    // The page size to open a composition with for a thumbnail of maxSide (setRenderOnly).
    static CompositionReader::PageSizeFor pageSize(int maxSide);

    enum class Result { Written, Failed };
    // Draws page 1 of a document opened with pageSize(maxSide) and writes it to path as PNG,
    // replacing the file only once the new one is whole. Failed, with failure set to the reason,
    // when the page cannot be drawn or the file cannot be written; path is then left as it was.
    static Result write(CTavolDoc& doc, int maxSide, const std::string& path, std::string& failure);
};

} // namespace tavol
