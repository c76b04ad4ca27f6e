/*
 * Records every message shown, in order, and answers each question with the next scripted answer;
 * texts() gives just the recorded texts.
 */
#include "platform/RecordingMessageService.h"

namespace tavol {

MessageAnswer RecordingMessageService::showMessage(const std::string& text, MessageButtons buttons,
                                                   const std::string& caption)
{
    m_shown.push_back({text, buttons, caption});
    // A message with only Ok takes no scripted answer, so queued answers wait for the next
    // question.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (m_script.empty())
        return MessageAnswer::No;
    const MessageAnswer answer = m_script.front();
    m_script.pop_front();
    return answer;
}

std::vector<std::string> RecordingMessageService::texts() const
{
    std::vector<std::string> out;
    for (const auto& s : m_shown)
        out.push_back(s.text);
    return out;
}

} // namespace tavol
