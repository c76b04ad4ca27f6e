#pragma once

// Caption templates: the words under a picture made from a template such as "{name} – {date}"
// and the picture's own data. Owns the list of fields and how each is written; never reads
// pixels, lays out text or draws, and expanding is pure.

#include "platform/PhotoMetadata.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavol {

// The values a caption's fields take for one picture, each UTF-8 text of one line (fit for a text
// layout and a composition file), empty when the picture does not tell it. Plain data; any thread.
struct CaptionFields {
    std::string name;   // the file's name without its extension: "IMG_0042"
    std::string file;   // the file's name: "IMG_0042.jpg"
    std::string folder; // the name of the folder it is in, not its path: "Holidays"
    std::string date, time, camera, lens, exposure, aperture, iso, title, description; // as PhotoMetadata
    int width = 0, height = 0; // in pixels as stored; 0 when unknown
};

// The fields of the picture at path, its metadata as readPhotoMetadata gave it. The size is the
// metadata's; when the metadata was read (meta.read) but Exiv2 found no size, the picture
// loader's header read gives it. A default metadata (never read, for a template that names no
// field of it) gives only the fields made of the path. Any thread.
CaptionFields captionFieldsOf(const std::string& path, const PhotoMetadata& meta);

// The template with every field written out: {name}, {file}, {folder}, {date}, {time}, {camera},
// {lens}, {exposure}, {aperture}, {iso}, {title}, {description}, {width}, {height}, {page},
// {pages}. "{{" and "}}" write one brace; a name not in that list ("{foo}"), a brace left open
// and a lone "}" stay as written; line breaks stay. A field the picture does not tell writes
// nothing, and what stands around it stays: "{camera}, {lens}" without a lens is "Canon, ".
// page and pages count from 1; 0 or less writes nothing (a picture on no page). Pure.
std::string expandCaption(const std::string& templ, const CaptionFields& fields, int page, int pages);

// Whether the template names a field that only the file's metadata gives (date, camera, width,
// ...): without one, a caller need not read the file at all. Pure.
bool captionNeedsMetadata(const std::string& templ);

// Every field a template may name, in the order a user is offered them: its name without braces
// and what it stands for, in words a menu can show.
struct CaptionFieldName {
    std::string_view name;
    std::string_view meaning;
};
std::vector<CaptionFieldName> captionFieldNames();

// Whether the template names {page} or {pages}: its text changes when pages come or go. Pure.
bool captionNamesPage(const std::string& templ);

} // namespace tavol
