#pragma once

#include <string>
#include <vector>

namespace tavol {

// YesNoSave: a question about closing with unsaved changes, with Save beside Yes and No.
// YesNoSaveAs: a question about replacing a file, with Save As beside Yes and No.
enum class MessageButtons { Ok, YesNo, YesNoSave, YesNoSaveAs };
enum class MessageAnswer { Ok, Yes, No, Save, SaveAs };

// Where the program's message boxes go. The desktop shows a dialog, the command line writes to
// stderr, tests record the texts and answer from a script. Called on the user-interface thread
// only.
class MessageService {
public:
    virtual ~MessageService() = default;
    // caption empty means the application's own caption.
    virtual MessageAnswer showMessage(const std::string& text, MessageButtons buttons = MessageButtons::Ok,
                                      const std::string& caption = {}) = 0;
};

// The reason added to a failure's message when memory ran out.
inline constexpr const char* kNotEnoughMemory = "There is not enough memory.";

// A message naming many things stays short enough to read (and to fit a screen): the first
// kListedInMessage items joined by separator, then "and N more" after one more separator when there
// are more.
inline constexpr size_t kListedInMessage = 10;
std::string fewAndMore(const std::vector<std::string>& items, const std::string& separator);

// The program's texts carry one %s for a file name or path.
std::string formatMessage(const std::string& pattern, const std::string& value);

} // namespace tavol
