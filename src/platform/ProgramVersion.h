#pragma once

#include <string>

namespace tavol {

// The program's version: the Info dialog shows it, tavol-cli --version prints it, and the build
// reads these three lines for the Debian package and the manual page, so it is kept here only.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;
constexpr int kVersionBuild = 8;

// "1.1 build 008": the build number zero-padded to three digits. Any thread.
std::string versionText(int major = kVersionMajor, int minor = kVersionMinor, int build = kVersionBuild);

} // namespace tavol
