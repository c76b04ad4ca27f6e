#pragma once

#include "browser/ThumbnailReader.h"
#include "browser/ThumbnailRun.h"

#include <FreeImagePlus.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavol::testing {

// A thumbnail reader that reads every picture for real but holds the decode of the one whose
// path ends with heldName until the test lets it go, as a 65535 x 65535 picture holds a worker.
// It records which pictures it was asked for, whether the hold ran out (20 s) and whether the
// run was cancelled when the hold ended. Its state is shared with the reader, which a worker
// may hold after the test's object has gone.
class HeldDecode {
public:
    explicit HeldDecode(std::string heldName) : m_state(std::make_shared<State>())
    {
        m_state->name = std::move(heldName);
    }

    ThumbnailRun::Reader reader() const
    {
        return [state = m_state](fipImage& thumbnail, const std::string& path, int maxSide, int& width, int& height,
                                 const std::atomic<bool>* cancel) {
            {
                std::unique_lock lock(state->mutex);
                state->asked.push_back(path);
                if (path.size() >= state->name.size() &&
                    path.compare(path.size() - state->name.size(), std::string::npos, state->name) == 0) {
                    state->held = true;
                    state->changed.notify_all();
                    state->timedOut = !state->changed.wait_for(lock, std::chrono::seconds(20),
                                                               [&] { return state->released; });
                    state->sawCancel = cancel && cancel->load();
                }
            }
            return ThumbnailReader::read(thumbnail, path, maxSide, width, height);
        };
    }

    // Waits, a bounded while, until the held picture's decode has begun.
    bool waitUntilHeld() const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_state->held; });
    }
    void release() const
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }
    bool timedOut() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->timedOut;
    }
    bool sawCancel() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->sawCancel;
    }
    std::vector<std::string> asked() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->asked;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::string name;
        bool held = false;
        bool released = false;
        bool timedOut = false;
        bool sawCancel = false;
        std::vector<std::string> asked;
    };
    std::shared_ptr<State> m_state;
};

} // namespace tavol::testing
