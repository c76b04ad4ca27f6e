#pragma once

#include "platform/MessageService.h"

#include <QPointer>
#include <QWidget>

namespace tavol {

// Message boxes of the desktop program: a modal QMessageBox owned by the main window when one
// is set, with the application's caption "Tavol" unless the caller names another.
// User-interface thread only.
class DesktopMessageService : public MessageService {
public:
    static constexpr const char* kApplicationCaption = "Tavol";

    MessageAnswer showMessage(const std::string& text, MessageButtons buttons,
                              const std::string& caption) override;

    void setOwner(QWidget* owner) { m_owner = owner; }

private:
    QPointer<QWidget> m_owner;
};

} // namespace tavol
