#pragma once

#include <functional>

class QMenu;
class QPrintDialog;
class QString;
class QWidget;

// Answering what a command shows modally, from inside the loop that shows it.
namespace tavol::testing {

// Runs answer on the next modal dialog as soon as it shows (checked every few milliseconds),
// once. Gives up silently after timeoutMs; the command under test then fails on its own.
void answerNextModal(std::function<void(QWidget* dialog)> answer, int timeoutMs = 10000);
// The same for the next popup menu (a context menu).
void answerNextPopup(std::function<void(QMenu* menu)> answer, int timeoutMs = 10000);
// Answers the next print dialog (Qt's own, as wherever the desktop offers none): inspect sees it
// first, then it prints to the PDF file named, or is cancelled when the name is empty.
void answerPrintDialog(const QString& pdfFile, std::function<void(QPrintDialog* dialog)> inspect = {});

} // namespace tavol::testing
