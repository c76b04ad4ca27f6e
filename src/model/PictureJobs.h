#pragma once

#include "model/JobRunner.h"

#include <FreeImagePlus.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavol {

// The decoding threads of one open composition: pictures to show decoded in the background (a
// composition just opened, a sharper copy once the view shows a picture larger than its copy),
// handed back on the user-interface thread.
//
// The user-interface thread adds jobs and takes what is done; the jobs run on a JobRunner of its
// own and only decode files (decodeCopy), never touching an object; a sharper copy of a picture
// already shown goes before first copies (the user is looking at it). Each finished job posts one
// call of the done handler to the thread that made this object, through Qt's event loop; none
// arrives once it is destroyed. Destroying it (the composition closes) gives up the decodes under
// way at their next read of the file and joins the threads, without waiting for the jobs still
// queued.
class PictureJobs {
public:
    struct Job {
        uint64_t object = 0; // CDrawableImage::serial() of the object it is for
        std::string location;
        int coverWidth = 0, coverHeight = 0; // 0 x 0: the whole picture
        int quarterTurns = 0;                // the object's when asked, made on the decoding thread
        bool sharper = false; // a sharper copy of a picture already shown, not its first one
    };
    struct Done {
        Job job;
        bool decoded = false;
        // Held by pointer: a fipImage is never moved, only cloned, and the copy may be a whole photo.
        std::unique_ptr<fipImage> copy, display;
        int storedWidth = 0, storedHeight = 0;
        std::string reason; // why it was not decoded
    };

    // threads: 0 for one per core.
    explicit PictureJobs(int threads = 0);
    ~PictureJobs();
    PictureJobs(const PictureJobs&) = delete;
    PictureJobs& operator=(const PictureJobs&) = delete;

    // Called on this object's thread, from its event loop, after jobs are done.
    void setDoneHandler(std::function<void()> handler) { m_runner.setDoneHandler(std::move(handler)); }
    void add(Job job);
    // What is done since the last call, in the order it was finished.
    std::vector<Done> take();
    // Jobs added and not yet taken back.
    size_t outstanding() const;
    // Drops the jobs still queued for these objects (deleted or decoded anew).
    void forget(uint64_t object);

private:
    mutable std::mutex m_mutex; // guards what follows
    std::vector<Done> m_done;
    size_t m_outstanding = 0;
    JobRunner m_runner; // last: its threads end before what they fill goes
};

} // namespace tavol
