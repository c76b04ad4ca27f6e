#pragma once

#include <string>

class fipImage;

namespace tavol {

// What the thumbnail worker reads and writes in the window it works for: the list of full
// paths (read), one picture slot per path (slot i written by the worker until it marks i
// ready), and the ready notification. The owner keeps the list and the slots the same length
// and does not change them while a worker runs.
class ThumbnailOwner {
public:
    virtual ~ThumbnailOwner() = default;

    virtual int pictureCount() const = 0;
    virtual const std::string& fullPath(int index) const = 0;
    virtual fipImage& pictureSlot(int index) = 0;
    // Called on the worker's thread once slot index holds its thumbnail; must not block.
    virtual void MarkReady(int index) = 0;
};

} // namespace tavol
