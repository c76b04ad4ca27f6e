#pragma once

#include <QSettings>
#include <memory>
#include <string>

namespace tavol {

// The current user's settings hive: one INI file under the user's config folder (tests point
// QSettings' user-scope INI path at a temporary folder). Keys are '/'-separated paths such as
// "Software/Ombrelay/Settings". Opened for each operation, so no handle stays open between calls.
//
// Null when the INI file is there but is not a regular file: QSettings reads it as it opens, and
// a FIFO blocks its reader until somebody writes, a device never ends. The program then runs on
// its defaults and writes nothing over that file; a short note says so on stderr, once.
std::unique_ptr<QSettings> openUserHive();

// Where the INI file of the hive lies (it need not exist), found without opening it.
std::string userHiveFile();

} // namespace tavol
