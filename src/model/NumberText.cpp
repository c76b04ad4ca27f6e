/*
 * Converts between numbers and the file's text with <charconv>, which ignores the locale. Both
 * parsers share numberStart to skip white space and a '+' that from_chars would reject.
 */
#include "model/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tavol {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips white space and an optional '+', which from_chars does not take.
size_t numberStart(std::string_view text, size_t& signPos)
{
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    signPos = i;
    // A '+' followed by '-' is kept in place, so "+-5" still fails instead of reading as -5.
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-')
        ++i;
    return i;
}

} // namespace

std::string formatDouble(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    if (e != std::string::npos && e + 1 < text.size()) {
        // Example: to_chars writes "1.5e-05"; 'e' is at 3, so digits start at 5, count is 2, and
        // one '0' is inserted, giving "1.5e-005".
        const size_t digits = e + 2; // after the sign
        const size_t count = text.size() - digits;
        if (count < 3)
            text.insert(digits, 3 - count, '0');
    }
    return text;
}

std::string shortestDouble(double value)
{
    char buffer[64];
    // Without a format, to_chars writes the shortest form that reads back to the same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool parseLeadingDouble(std::string_view text, double& value, bool* outOfRange, size_t* consumed)
{
    size_t signPos = 0;
    const size_t start = numberStart(text, signPos);
    double v = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), v);
    if (outOfRange)
        *outOfRange = result.ec == std::errc::result_out_of_range;
    if (result.ec == std::errc::invalid_argument)
        return false;
    // An out-of-range number still counts as read: from_chars leaves v untouched, so it is set to
    // HUGE_VAL here.
    if (result.ec == std::errc::result_out_of_range)
        v = HUGE_VAL;
    value = v;
    if (consumed)
        *consumed = size_t(result.ptr - text.data());
    return true;
}

bool parseLeadingInteger(std::string_view text, long long& value, size_t* consumed, bool* outOfRange)
{
    size_t signPos = 0;
    const size_t start = numberStart(text, signPos);
    long long v = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), v);
    if (outOfRange)
        *outOfRange = result.ec == std::errc::result_out_of_range;
    // Unlike the double parser, any error here, out of range included, reads nothing.
    if (result.ec != std::errc())
        return false;
    value = v;
    if (consumed)
        *consumed = size_t(result.ptr - text.data());
    return true;
}

} // namespace tavol
