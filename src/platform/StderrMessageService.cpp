/*
 * Prints each message on its own stderr line and flushes it; answers Ok for an Ok-only message,
 * otherwise Yes.
 */
#include "platform/StderrMessageService.h"

#include <cstdio>

namespace tavol {

MessageAnswer StderrMessageService::showMessage(const std::string& text, MessageButtons buttons,
                                                const std::string&)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
}

} // namespace tavol
