#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tavol {

class ColourConversion;
class CTavolDoc;

// Where the pictures of a composition opened for one render come from: not decoded when the file
// is read, but batch by batch while the page is drawn, so that what is held at once is bounded by
// the batch, whatever the number and the size of the rectangles in the file.
// User-interface thread; the decoding runs on threads of the supply's own, and an object is the
// decoding thread's from start() until wait() hands it back as ready.
class PictureSupply {
public:
    virtual ~PictureSupply() = default;

    // Splits the drawing order (object indices, bottom first) into consecutive batches whose
    // pictures may be held at once.
    virtual std::vector<std::vector<int>> batches(const std::vector<int>& order) const = 0;

    // Starts decoding the pictures of the objects of one batch, ready to draw on the page the
    // composition was opened for, the largest first (no thread is left alone with a big picture
    // at the end), and returns at once. One batch at a time.
    virtual void start(CTavolDoc& doc, const std::vector<int>& batch) = 0;
    // Waits until some pictures of the started batch not handed back yet are ready and appends
    // their objects to ready; appends nothing once every object of the batch has been handed back.
    // False, with failure set to the message to show, when a picture cannot be had; the decoding
    // of the batch then stops. When no decoding thread could be started, decodes the next picture
    // itself.
    virtual bool wait(CTavolDoc& doc, std::vector<int>& ready, std::string& failure) = 0;
    // Stops decoding the started batch and returns once the picture each thread is on is done: no
    // thread touches an object afterwards. Nothing happens when none is running.
    virtual void stop() = 0;

    // The whole batch at once: start(), wait() until every picture is ready, stop(). False, with
    // failure set, when one cannot be had.
    bool load(CTavolDoc& doc, const std::vector<int>& batch, std::string& failure)
    {
        start(doc, batch);
        std::vector<int> ready;
        for (size_t before = size_t(-1); before != ready.size();) {
            before = ready.size();
            if (!wait(doc, ready, failure)) {
                stop();
                return false;
            }
        }
        stop();
        return true;
    }

    // Frees the pictures of the given objects once they are drawn.
    virtual void release(CTavolDoc& doc, const std::vector<int>& objects) = 0;

    // The colours the pictures are drawn in, for a printer handed the page as it is drawn: each
    // picture converted from sRGB by colours (its printer's profile) once it is decoded at its
    // size, beside the decoding. Null for sRGB, as they are by default. Set before start().
    virtual void convertInto(std::shared_ptr<const ColourConversion> colours) = 0;
};

} // namespace tavol
