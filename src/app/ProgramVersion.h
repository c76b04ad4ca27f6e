#pragma once

namespace tavol {

// The program's version, shown by the Info dialog.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;
constexpr int kVersionBuild = 8;

} // namespace tavol

namespace tavol {

// The product's web address shown and opened by the Info dialog, unless the profile's
// "Settings" section names another under "WebAddress".
constexpr const char* kDefaultWebAddress = "https://tavol.example.org/";

} // namespace tavol
