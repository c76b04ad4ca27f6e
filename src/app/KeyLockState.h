#pragma once

namespace tavol {

// Whether Caps Lock, Num Lock and Scroll Lock are on, read from the keyboard LEDs the kernel
// exposes under /sys/class/leds; a lock whose LED cannot be read counts as off.
// Any thread; reads files on each call.
class KeyLockState {
public:
    static bool capsLock();
    static bool numLock();
    static bool scrollLock();
};

} // namespace tavol
