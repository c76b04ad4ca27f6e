#pragma once

#include <string>
#include <vector>

namespace tavol {

class CTavolDoc;

// Where the pictures of a composition opened for one render come from: not decoded when the file
// is read, but batch by batch while the page is drawn, so that what is held at once is bounded by
// the batch, whatever the number and the size of the rectangles in the file.
// User-interface thread; load() decodes on threads of its own and joins them before it returns.
class PictureSupply {
public:
    virtual ~PictureSupply() = default;

    // Splits the drawing order (object indices, bottom first) into consecutive batches whose
    // pictures may be held at once.
    virtual std::vector<std::vector<int>> batches(const std::vector<int>& order) const = 0;
    // Decodes the pictures of the objects of one batch, ready to draw on the page the composition
    // was opened for. False, with failure set to the message to show, when one cannot be had.
    virtual bool load(CTavolDoc& doc, const std::vector<int>& batch, std::string& failure) = 0;
    // Frees the pictures of a batch once it is drawn.
    virtual void release(CTavolDoc& doc, const std::vector<int>& batch) = 0;
};

} // namespace tavol
