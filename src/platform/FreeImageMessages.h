#pragma once

#include <string>

namespace tavol {

// FreeImage's own messages (its plugins', and libtiff's, libpng's ... through it) never reach the
// terminal: one handler takes them all. While a FreeImageMessages object lives on a thread, the
// messages of that thread's FreeImage calls are kept in it, to become part of the reason when the
// read or write it guards fails; otherwise they are dropped.
// Any thread; each object belongs to the thread that made it (the innermost one collects).
class FreeImageMessages {
public:
    FreeImageMessages();
    ~FreeImageMessages();
    FreeImageMessages(const FreeImageMessages&) = delete;
    FreeImageMessages& operator=(const FreeImageMessages&) = delete;

    // Routes FreeImage's messages to this class; done by the first object, and by the programs
    // before they use FreeImage at all. Safe to call again.
    static void install();

    // What FreeImage said so far, one message after the other, separated by "; ".
    const std::string& text() const { return m_text; }
    // A failure's reason: the sentence given, with what FreeImage said after it.
    std::string reason(const std::string& sentence) const;

    // The handler's side: keeps message for the innermost object of this thread, if any.
    static void receive(const char* message);

private:

    std::string m_text;
    FreeImageMessages* m_outer = nullptr;
};

} // namespace tavol
