#pragma once

#include "platform/MessageService.h"

namespace tavol {

// Messages for the command line: each text on its own line of stderr. A question is answered
// Yes, since a batch run has nobody to ask and only asks when told to do the work.
class StderrMessageService : public MessageService {
public:
    MessageAnswer showMessage(const std::string& text, MessageButtons buttons,
                              const std::string& caption) override;
};

} // namespace tavol
