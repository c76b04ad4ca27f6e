/*
 * Answers each lock query by scanning the kernel's LED directories whose names end in "::" plus
 * the lock's suffix. A lock counts as on as soon as any matching LED's brightness reads positive.
 */
#include "app/KeyLockState.h"

#include <QDir>
#include <QFile>

namespace tavol {

namespace {

bool ledOn(const char* suffix)
{
    QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names = leds.entryList({QStringLiteral("*::") + QLatin1String(suffix)}, QDir::Dirs | QDir::System);
    for (const QString& name : names) {
        QFile brightness(leds.filePath(name + QStringLiteral("/brightness")));
        // A file that cannot be opened, or a value that is not a number, reads as 0 and so as off.
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed().toInt() > 0)
            return true;
    }
    return false;
}

} // namespace

bool KeyLockState::capsLock() { return ledOn("capslock"); }
bool KeyLockState::numLock() { return ledOn("numlock"); }
bool KeyLockState::scrollLock() { return ledOn("scrolllock"); }

} // namespace tavol
