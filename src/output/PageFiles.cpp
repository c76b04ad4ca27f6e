/*
 * Turns one output file name into a name for each page. isPattern scans each '%' in turn, skipping
 * "%%" pairs, and accepts the name only if it holds exactly one page field. fromPattern runs
 * isPattern again, then copies the pattern one character at a time, writing "%%" as '%' and the
 * field as the page number padded with zeros. numbered needs no pattern: it puts "-" and the
 * padded number before the extension.
 */
#include "output/PageFiles.h"

#include <algorithm>
#include <cctype>

namespace tavol {

namespace {

// The width N of a "%d" or "%0Nd" at name[at] (0 for "%d") and the length of the whole; nothing
// when what starts at at is no such thing.
struct Field {
    int width = 0;
    size_t length = 0;
};

std::optional<Field> fieldAt(const std::string& name, size_t at)
{
    if (name.compare(at, 2, "%d") == 0)
        return Field{0, 2};
    // "%0Nd" takes four characters from at, and N is a single digit from 1 to 9: "%05d" gives
    // width 5 and length 4, while "%00d" and "%10d" are no field.
    if (at + 3 < name.size() && name[at + 1] == '0' && name[at + 2] >= '1' && name[at + 2] <= '9' &&
        name[at + 3] == 'd')
        return Field{name[at + 2] - '0', 4};
    return std::nullopt;
}

} // namespace

bool PageFiles::hasPercent(const std::string& name)
{
    return name.find('%') != std::string::npos;
}

bool PageFiles::isPattern(const std::string& name, std::string& error)
{
    int fields = 0;
    // Each search starts after what was just read, so "%%d" is a percent sign followed by a plain
    // "d", not a field.
    for (size_t at = name.find('%'); at != std::string::npos; at = name.find('%', at)) {
        if (name.compare(at, 2, "%%") == 0) {
            at += 2;
            continue;
        }
        const std::optional<Field> field = fieldAt(name, at);
        if (!field) {
            error = "the only % patterns are %d or %0Nd for the page number and %% for a percent sign";
            return false;
        }
        ++fields;
        at += field->length;
    }
    if (fields != 1) {
        error = fields == 0 ? "the name holds no %d or %0Nd for the page number"
                            : "the name holds more than one page number";
        return false;
    }
    return true;
}

std::optional<std::string> PageFiles::fromPattern(const std::string& pattern, int page)
{
    std::string error;
    if (!isPattern(pattern, error))
        return std::nullopt;
    std::string out;
    for (size_t at = 0; at < pattern.size();) {
        if (pattern[at] != '%') {
            out += pattern[at++];
            continue;
        }
        if (pattern.compare(at, 2, "%%") == 0) {
            out += '%';
            at += 2;
            continue;
        }
        // isPattern has accepted the pattern, so each '%' that reaches this line and is not "%%"
        // starts a field.
        const Field field = *fieldAt(pattern, at);
        std::string number = std::to_string(page);
        // The width only pads and never cuts: page 7 with "%03d" gives "007", but page 123 with
        // "%02d" gives "123".
        if (int(number.size()) < field.width)
            number.insert(0, size_t(field.width) - number.size(), '0');
        out += number;
        at += field.length;
    }
    return out;
}

std::string PageFiles::numbered(const std::string& path, int page, int count)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot inside a folder name, or right after the last slash as in "dir/.hidden", marks no
    // extension, and the number then goes at the end.
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const size_t at = extension ? dot : path.size();
    // With count 12 the width is 2, so page 3 gives "03". With count 150 it is "003". A count of 0
    // or less is treated as 1, which gives width 2.
    const size_t width = std::max<size_t>(2, std::to_string(std::max(count, 1)).size());
    std::string number = std::to_string(page);
    if (number.size() < width)
        number.insert(0, width - number.size(), '0');
    return path.substr(0, at) + "-" + number + path.substr(at);
}

} // namespace tavol
