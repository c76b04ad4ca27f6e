#include "app/DesktopMessageService.h"

#include <QMessageBox>

namespace tavol {

MessageAnswer DesktopMessageService::showMessage(const std::string& text, MessageButtons buttons,
                                                 const std::string& caption)
{
    const QString title = QString::fromStdString(caption.empty() ? std::string(kApplicationCaption) : caption);
    // The program's boxes carry no icon: the text says what happened or what is asked.
    QMessageBox box(QMessageBox::NoIcon, title,
                    QString::fromStdString(text),
                    buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    m_owner);
    const int answer = box.exec();
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace tavol
