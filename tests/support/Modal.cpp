#include "support/Modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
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

} // namespace tavol::testing
