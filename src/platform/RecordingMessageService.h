#pragma once

#include "platform/MessageService.h"

#include <deque>
#include <string>
#include <vector>

namespace tavol {

// Keeps every message shown and answers questions from a script, first answer first; with the
// script empty a question is answered No, so an unexpected question never discards work.
// Used by tests of every layer.
class RecordingMessageService : public MessageService {
public:
    struct Shown {
        std::string text;
        MessageButtons buttons;
        std::string caption;
    };

    MessageAnswer showMessage(const std::string& text, MessageButtons buttons,
                              const std::string& caption) override;

    void scriptAnswer(MessageAnswer answer) { m_script.push_back(answer); }
    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<std::string> texts() const;
    void clear() { m_shown.clear(); m_script.clear(); }

private:
    std::vector<Shown> m_shown;
    std::deque<MessageAnswer> m_script;
};

} // namespace tavol
