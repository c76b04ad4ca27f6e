#include "app/SettingsHive.h"

namespace tavol {

std::unique_ptr<QSettings> openUserHive()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ombrelay"),
                                       QStringLiteral("Tavol"));
}

} // namespace tavol
