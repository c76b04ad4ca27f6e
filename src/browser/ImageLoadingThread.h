#pragma once

#include <memory>

class fipImage;

namespace tavol {

class ThumbnailRun;

// The thumbnail worker: takes a run's cells in the order its view asks (ThumbnailOrder: the cells
// in view first, then outwards), one picture at a time, and for each cell near the view puts a
// thumbnail of the size the window draws into its slot and marks it ready. With a disk cache it
// looks there before decoding, writes what it decodes there (or a failure entry), and goes on to
// make sure the cache holds the pictures far from the view too, keeping none of them in memory.
// The cancel flag is looked at before each picture and handed to the reader; a picture whose
// read ends after a cancel is not marked. Only the picture being reduced is held at full size.
//
// At most one worker thread (CMyThread) per run at a time; it leaves when nothing is left to do
// for the view it last saw, and the window starts another when a new view needs more. The thread
// holds the run until it ends, so the window that started it may drop the run and go at any time
// without waiting.
class CImageLoadingThread {
public:
    CImageLoadingThread() = delete;

    // Makes sure a worker reads run: starts one on a thread of its own unless one is present
    // (which then sees what changed). False when no thread could be made: the run stays unread
    // (its cells placeholders) and without a worker.
    static bool Start(std::shared_ptr<ThumbnailRun> run);

    // The worker's body, for a run whose worker bit the caller holds: reads until nothing is left
    // to do or the run is cancelled, then lets the bit go.
    static void Run(const std::shared_ptr<ThumbnailRun>& run);

private:
    // Reads cell index: into its slot when it is near the view (keep), else only into the cache.
    // True when its slot was filled and marked ready.
    static bool readCell(const std::shared_ptr<ThumbnailRun>& run, int index, bool keep, int side);
    // Puts a thumbnail into cell index's slot at the drawn side and marks it ready; the
    // thumbnail itself is left as it was when keepThumbnail is set.
    static bool show(ThumbnailRun& run, int index, fipImage& thumbnail, int width, int height, int side,
                     bool keepThumbnail);
};

} // namespace tavol
