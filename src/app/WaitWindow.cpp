#include "app/WaitWindow.h"

#include "app/MsgDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

namespace tavol {

WaitWindow::WaitWindow(QWidget& parent) : m_parent(parent) {}

WaitWindow::~WaitWindow()
{
    hide();
}

void WaitWindow::show(const QString& text)
{
    if (!m_dialog) {
        m_dialog = std::make_unique<CMsgDlg>(&m_parent);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    m_dialog->show();
    m_dialog->SetMessageText(text);
    // The caller renders on this thread next, and nothing is painted until it has finished. A new
    // window can only be painted once the window system has mapped it: wait for that, a bounded
    // time and taking no input, then paint it and flush it to the screen.
    QElapsedTimer clock;
    clock.start();
    const QWindow* window = m_dialog->windowHandle();
    while (window && !window->isExposed() && clock.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        if (!m_dialog) // hidden meanwhile
            return;
        if (!window->isExposed())
            QThread::msleep(2);
    }
    m_dialog->repaint();
    QGuiApplication::sync();
}

void WaitWindow::hide()
{
    if (!m_dialog)
        return;
    m_dialog.reset();
    QApplication::restoreOverrideCursor();
}

} // namespace tavol
