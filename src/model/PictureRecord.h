#pragma once

// One picture record of a composition file, "image|path|rectangle|cropped|crop|rotated|angle"
// and an optional quarter-turn count, as the grammar of one line: its fields parsed and checked,
// nothing read from the picture's file. Never touches a file or an object.

#include "model/Geometry.h"
#include "platform/Rect.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavol {

// A record as parsed. Plain data, any thread.
struct PictureRecord {
    std::string path;
    // Everything after the path, byte for byte, for a placeholder to write back.
    std::string tail;
    PageRect position;
    // Set when the record's fields after the path are all well formed.
    bool tailValid = false;
    bool cropped = false;
    IntRect crop;
    bool rotated = false;
    double angle = 0;
    int quarterTurns = 0;

    enum class Parse { Ok, BadBeforePicture, BadAfterPicture };
    // Checks what is checked before the picture is read (field count, type, rectangle), then the
    // rest. The split matters: a record whose picture is missing and whose later fields are
    // broken fails on the picture, as when records are read one after the other.
    static Parse parse(std::string_view line, PictureRecord& record);
};

// Splits at sep, dropping empty fields: separators at either end and runs of separators give
// no field.
std::vector<std::string_view> splitFields(std::string_view text, char sep);

} // namespace tavol
