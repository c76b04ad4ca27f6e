/*
 * Maps the program's button sets onto a modal QMessageBox and its result back to a MessageAnswer.
 */
#include "app/DesktopMessageService.h"

#include <QMessageBox>
#include <QPushButton>

namespace tavol {

MessageAnswer DesktopMessageService::showMessage(const std::string& text, MessageButtons buttons,
                                                 const std::string& caption)
{
    const QString title = QString::fromStdString(caption.empty() ? std::string(kApplicationCaption) : caption);
    // The program's boxes carry no icon: the text says what happened or what is asked.
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    if (buttons == MessageButtons::YesNo)
        shown = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == MessageButtons::YesNoSave)
        shown = QMessageBox::Save | QMessageBox::Yes | QMessageBox::No;
    else if (buttons == MessageButtons::YesNoSaveAs)
        shown = QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(QMessageBox::NoIcon, title, QString::fromStdString(text), shown, m_owner);
    if (buttons == MessageButtons::YesNoSave)
        box.setDefaultButton(QMessageBox::Save);
    QPushButton* saveAs = nullptr;
    // Save As is no standard button, so it is added as a custom one and made the default; the
    // standard buttons above give this set only Yes and No.
    if (buttons == MessageButtons::YesNoSaveAs) {
        saveAs = box.addButton(QStringLiteral("Save &As..."), QMessageBox::AcceptRole);
        box.setDefaultButton(saveAs);
    }
    const int answer = box.exec();
    // An OK-only box always answers Ok, whatever closed it.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    // exec's return value does not name a custom button, so Save As is recognised by the button
    // clicked.
    if (saveAs && box.clickedButton() == saveAs)
        return MessageAnswer::SaveAs;
    if (answer == QMessageBox::Save)
        return MessageAnswer::Save;
    // Anything other than Save or Yes counts as No.
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace tavol
