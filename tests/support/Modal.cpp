#include "support/Modal.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QTimer>

namespace tavol::testing {

namespace {

// Polls on a timer of the application (it fires inside any nested event loop) until found
// returns a widget or the time is up.
void whenShown(std::function<QWidget*()> found, std::function<void(QWidget*)> answer, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, found = std::move(found), answer = std::move(answer),
                                               timeoutMs] {
        QWidget* widget = found();
        if (!widget && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (widget)
            answer(widget);
    });
    timer->start();
}

} // namespace

void answerNextModal(std::function<void(QWidget*)> answer, int timeoutMs)
{
    whenShown([] { return QApplication::activeModalWidget(); }, std::move(answer), timeoutMs);
}

void answerNextPopup(std::function<void(QMenu*)> answer, int timeoutMs)
{
    whenShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
              [answer = std::move(answer)](QWidget* w) { answer(static_cast<QMenu*>(w)); }, timeoutMs);
}

void answerPrintDialog(const QString& pdfFile, std::function<void(QPrintDialog*)> inspect)
{
    // Only a print dialog: the dialogs before it are answered by others.
    const auto printDialog = [] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); };
    whenShown(printDialog, [pdfFile, inspect = std::move(inspect)](QWidget* shown) {
        auto* dialog = static_cast<QPrintDialog*>(shown);
        if (inspect)
            inspect(dialog);
        if (pdfFile.isEmpty()) {
            dialog->reject();
            return;
        }
        // The printer list and the file name field of Qt's dialog.
        if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"))) {
            const int pdf = printers->findText(QStringLiteral("Print to File (PDF)"));
            if (pdf >= 0)
                printers->setCurrentIndex(pdf);
        }
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(pdfFile);
        QMetaObject::invokeMethod(dialog, "accept");
    }, 10000);
}

} // namespace tavol::testing
