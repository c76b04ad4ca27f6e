#pragma once

#include <string>
#include <string_view>

namespace tavol {

// Number forms of the composition file, independent of the user's locale.

// C's %g with precision 6: at most 6 significant digits, no trailing zeros, exponent form only
// below 1e-4 or from 1e6 on, "." as decimal point, and an exponent of at least three digits
// (0.000015 -> "1.5e-005").
std::string formatDouble(double value);

// The shortest text that reads back to exactly the same double (for JSON).
std::string shortestDouble(double value);

// Reads a double from the start of text after white space, as a stream would; anything after
// the number is ignored. Returns false when the text does not start with a number.
// outOfRange is set when the number does not fit a double.
bool parseLeadingDouble(std::string_view text, double& value, bool* outOfRange = nullptr,
                        size_t* consumed = nullptr);

// The same for a decimal integer. A value beyond the range of long long is not read, and
// outOfRange tells it apart from text that is no number at all.
bool parseLeadingInteger(std::string_view text, long long& value, size_t* consumed = nullptr,
                         bool* outOfRange = nullptr);

} // namespace tavol
