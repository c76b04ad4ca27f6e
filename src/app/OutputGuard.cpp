/*
 * Counts nested begin/end runs and keeps the event filter installed on the application exactly
 * while that count is above zero, so eventFilter sees events only during output.
 */
#include "app/OutputGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

namespace tavol {

OutputGuard::OutputGuard(QWidget& frame) : m_frame(frame) {}

OutputGuard::~OutputGuard()
{
    if (running() && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void OutputGuard::begin()
{
    if (m_runs++ == 0 && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

void OutputGuard::end()
{
    // An end without a matching begin is ignored, so the count never goes below zero.
    if (m_runs == 0)
        return;
    if (--m_runs == 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool OutputGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The frame itself, or a composition window of its document area (a tab).
        if (widget == &m_frame || (qobject_cast<QMdiSubWindow*>(widget) && m_frame.isAncestorOf(widget))) {
            // Ignoring and consuming the close keeps the window open; other events, and closes of
            // other widgets, pass on unchanged.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavol
