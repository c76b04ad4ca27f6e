#pragma once

#include <memory>

namespace tavol {

class ThumbnailRun;

// The thumbnail worker: walks a run's list of full paths in order, one picture at a time, reads
// each into its slot as a thumbnail and marks it ready, so thumbnails appear one by one in the
// list's order. The cancel flag is looked at before each picture and handed to the reader; a
// picture whose read ends after a cancel is not marked. Only the picture being reduced is held
// at full size.
//
// One worker thread (CMyThread) per run. The thread holds the run until it ends, so the window
// that started it may drop the run and go at any time without waiting.
class CImageLoadingThread {
public:
    CImageLoadingThread() = delete;

    // Starts reading run on a thread of its own. False when no thread could be made: the run
    // stays unread (its cells placeholders) and is marked finished.
    static bool Start(std::shared_ptr<ThumbnailRun> run);

    // The worker's body: reads the run to its end or its cancel, then marks it finished.
    static void Run(const std::shared_ptr<ThumbnailRun>& run);
};

} // namespace tavol
