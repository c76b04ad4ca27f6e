#pragma once

#include "model/CompositionReader.h"
#include "output/OutputGeometry.h"
#include "output/OutputOptions.h"

#include <memory>
#include <string>

namespace tavol {

class CTavolDoc;

// Output of an editing document through the path the command line renders by: the composition as
// it stands (changed and unsaved or not) is written to memory as the text a save writes, every
// picture named by the absolute path it is read from, and read back as a composition opened for
// one render of one page. Its pictures are then only checked from their headers; they are decoded
// no larger than that page shows them, batch by batch while it is drawn, and freed once drawn. The
// same text as a saved file makes the desktop's output of a composition exactly the command
// line's output of the saved composition.
// Objects keep their indices and the stacking order stays as it is, so an overlay naming the
// selected picture applies to the copy. The editing document is only read; it owns nothing of the
// copy, which the caller drops after the one render. User-interface thread.
class RenderOnlyDocument {
public:
    // pageSize gives the page's pixel size for the paper as read back; enlarge: see
    // CompositionReader::readText. Null, with failure set to the reason, when there is no page of
    // that size, a picture's path cannot be written in a composition, a picture cannot be read any
    // more ("Unable to load image file %s: " and what the picture library said), or memory runs out.
    // pageIndex names the page of doc to render (out of range: the current one); the copy holds
    // that page alone. options: its pictures are sharpened as options.sharpening asks for
    // options.finish once resampled (unsharpMaskFor).
    static std::unique_ptr<CTavolDoc> open(const CTavolDoc& doc, const CompositionReader::PageSizeFor& pageSize,
                                           bool enlarge, std::string& failure, int pageIndex = -1,
                                           const OutputOptions& options = {});

    // The page size for open() of a page of exactly size pixels, whatever the paper.
    static CompositionReader::PageSizeFor fixedPage(const OutputSize& size);
};

} // namespace tavol
