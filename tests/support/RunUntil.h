#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

// Waiting in a test for work of other threads that reaches this one through its event loop
// (pictures decoded in the background): the loop runs until the condition holds, within a bound
// that catches a stuck wait without measuring anything. User-interface thread.
namespace tavol::testing {

// Runs the event loop until done() holds or a minute has gone (sanitizers are slow); whether it
// holds.
template <typename Done>
bool runUntil(Done done)
{
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

} // namespace tavol::testing
