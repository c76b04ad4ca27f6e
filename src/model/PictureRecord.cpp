/*
 * Parses one composition record line into a PictureRecord. splitFields cuts the line at '|', and
 * the rectangle and crop at ';'. readFlag reads the two boolean fields. parse checks the field
 * count, the record type and the rectangle first, then stores path, tail and position. Only after
 * that does it read the crop, the turn fields and the optional quarter turns, so an error there
 * leaves the earlier fields filled in.
 */
#include "model/PictureRecord.h"

#include "model/NumberText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace tavol {

std::vector<std::string_view> splitFields(std::string_view text, char sep)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The test is <= rather than < so that the text after the last separator is read. For "a||b|"
    // the pieces are "a", an empty run (skipped), "b", and an empty end (skipped).
    while (start <= text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

namespace {

// Accepts only the exact words "true" and "false". On anything else value is left unchanged.
bool readFlag(std::string_view field, bool& value)
{
    if (field == "true")
        value = true;
    else if (field == "false")
        value = false;
    else
        return false;
    return true;
}

} // namespace

PictureRecord::Parse PictureRecord::parse(std::string_view line, PictureRecord& record)
{
    const auto fields = splitFields(line, '|');
    if ((fields.size() != 7 && fields.size() != 8) || fields[0] != "image")
        return Parse::BadBeforePicture;
    const auto rect = splitFields(fields[2], ';');
    if (rect.size() != 4)
        return Parse::BadBeforePicture;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        double v = 0;
        if (!parseLeadingDouble(rect[size_t(i)], v))
            v = 0; // a part that does not start with a number reads as 0
        if (!std::isfinite(v))
            return Parse::BadBeforePicture;
        values[i] = v;
    }
    record.path = std::string(fields[1]);
    // The fields are views into line, so the path's end pointer gives its offset in line. The tail
    // therefore starts at the separator right after the path.
    record.tail = std::string(line.substr(size_t(fields[1].data() + fields[1].size() - line.data())));
    record.position = {values[0], values[1], values[2], values[3]};

    if (!readFlag(fields[3], record.cropped))
        return Parse::BadAfterPicture;
    const auto crop = splitFields(fields[4], ';');
    if (crop.size() != 4)
        return Parse::BadAfterPicture;
    int c[4];
    for (int i = 0; i < 4; ++i) {
        long long v = 0;
        if (!parseLeadingInteger(crop[size_t(i)], v))
            v = 0;
        // Clamped to the 32-bit range before narrowing, so a huge number becomes INT32_MAX instead
        // of wrapping.
        c[i] = int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    }
    record.crop = {c[2], c[0], c[3], c[1]}; // the file says top;bottom;left;right
    if (!readFlag(fields[5], record.rotated))
        return Parse::BadAfterPicture;
    double angle = 0;
    if (!parseLeadingDouble(fields[6], angle))
        angle = 0;
    if (!std::isfinite(angle))
        return Parse::BadAfterPicture;
    // An angle counts only when the rotated flag is set: "false" with 12.5 stores 0.
    record.angle = record.rotated ? angle : 0;
    if (fields.size() == 8) {
        // Must be exactly one digit from 0 to 3; "4" or "01" fails.
        if (fields[7].size() != 1 || fields[7][0] < '0' || fields[7][0] > '3')
            return Parse::BadAfterPicture;
        record.quarterTurns = fields[7][0] - '0';
    }
    // Set only here, after every later field has parsed. On a BadAfterPicture return it is not set
    // here, although path, tail and position are already stored.
    record.tailValid = true;
    return Parse::Ok;
}

} // namespace tavol
