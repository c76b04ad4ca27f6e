#pragma once

namespace tavol {

// The product's web address shown and opened by the Info dialog, unless the profile's
// "Settings" section names another under "WebAddress".
constexpr const char* kDefaultWebAddress = "https://tavol.example.org/";

} // namespace tavol
