#pragma once

#include <chrono>
#include <functional>

namespace tavol {

// Worker threads that nobody joins: each runs its body on a detached thread and owns, through
// the body's captures, everything the body touches, so the thread that started it never waits
// for it. A folder change or closing the window returns at once whatever a worker is decoding.
//
// The live workers are counted. Start counts a worker before its thread exists and the thread
// counts itself out only after its body and the body's captures are gone, so WaitForAll right
// after a Start waits for the new worker instead of missing it. At program exit, the picture
// library and the application object, which a worker may still use, wait for the live workers a
// bounded while (WaitForAll).
//
// Any thread may call these; the count is an atomic, and the lock behind WaitForAll is taken by
// a worker only as it ends.
class CMyThread {
public:
    CMyThread() = delete;

    // Runs body on a new detached thread; an exception body lets out ends body, not the
    // program. False, with nothing counted, when no thread can be made
    // (the system's limit): the caller goes without.
    static bool Start(std::function<void()> body);

    // Workers started and not yet ended.
    static int running();

    // Waits until no worker runs, at most limit; true when none runs.
    static bool WaitForAll(std::chrono::milliseconds limit);
};

} // namespace tavol
