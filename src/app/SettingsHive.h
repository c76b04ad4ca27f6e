#pragma once

#include <QSettings>
#include <memory>

namespace tavol {

// The current user's settings hive: one INI file under the user's config folder (tests point
// QSettings' user-scope INI path at a temporary folder). Keys are '/'-separated paths such as
// "Software/Ombrelay/Settings". Opened for each operation, so no handle stays open between calls.
std::unique_ptr<QSettings> openUserHive();

} // namespace tavol
