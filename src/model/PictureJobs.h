#pragma once

#include <FreeImagePlus.h>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavol {

// The decoding threads of one open composition: pictures to show decoded in the background (a
// composition just opened, a sharper copy once the view shows a picture larger than its copy),
// handed back on the user-interface thread.
//
// The user-interface thread adds jobs and takes what is done; the threads only decode files
// (CDrawableImage::decodeCopy) and never touch an object. Each finished job posts one call of the
// done handler to the thread that made this object, through Qt's event loop; none arrives once it
// is destroyed. Destroying it (the composition closes) gives up the decodes under way at their
// next read of the file and joins the threads, without waiting for the jobs still queued.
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
    void setDoneHandler(std::function<void()> handler) { m_notifier.handler = std::move(handler); }
    void add(Job job);
    // What is done since the last call, in the order it was finished.
    std::vector<Done> take();
    // Jobs added and not yet taken back.
    size_t outstanding() const;
    // Drops the jobs still queued for these objects (deleted or decoded anew).
    void forget(uint64_t object);

private:
    void work();

    int m_threads;
    std::vector<std::thread> m_workers;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    std::vector<Done> m_done;
    size_t m_outstanding = 0;
    int m_idle = 0;

    // Where the done calls are posted, as plain events it never reads (the event object is the
    // decoding thread's allocation): deleted with this object, which drops events still queued.
    class Notifier : public QObject {
    public:
        std::function<void()> handler;
        bool event(QEvent*) override;
    };
    Notifier m_notifier;
};

} // namespace tavol
