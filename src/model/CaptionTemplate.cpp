/*
 * Turns a caption template into text for one picture and tells which kinds of data a template
 * names. One table, kFields, holds every field with its menu wording, where its value comes from
 * and a function that writes it. walk reads a template against that table, and expandCaption and
 * the questions built on namesSource all go through it, so they read braces alike. captionFieldsOf
 * gathers the values once per picture from its path and metadata, and expandCaption then writes
 * them with a page and page count.
 */
#include "model/CaptionTemplate.h"

#include "model/PictureLoader.h"
#include "platform/FilePath.h"

#include <functional>
#include <string_view>

namespace tavol {

namespace {

// Where a field's value comes from: what a caller must read or know before expanding it.
enum class Source { Path, Metadata, Page };

// value takes page and pages for every field so that one signature serves both; fields made from
// the picture ignore them.
struct Field {
    std::string_view name;
    std::string_view meaning;
    Source source;
    std::string (*value)(const CaptionFields&, int page, int pages);
};

// 0 or less gives empty text, so an unknown size or a picture on no page writes nothing; 42 gives
// "42".
std::string number(int n)
{
    return n > 0 ? std::to_string(n) : std::string();
}

// The order here is the order captionFieldNames offers; fieldNamed returns the first entry of a
// name, so a repeated name would never be reached.
const Field kFields[] = {
    {"name", "File name without extension", Source::Path, [](const CaptionFields& f, int, int) { return f.name; }},
    {"file", "File name", Source::Path, [](const CaptionFields& f, int, int) { return f.file; }},
    {"folder", "Folder", Source::Path, [](const CaptionFields& f, int, int) { return f.folder; }},
    {"date", "Date taken", Source::Metadata, [](const CaptionFields& f, int, int) { return f.date; }},
    {"time", "Time taken", Source::Metadata, [](const CaptionFields& f, int, int) { return f.time; }},
    {"camera", "Camera", Source::Metadata, [](const CaptionFields& f, int, int) { return f.camera; }},
    {"lens", "Lens", Source::Metadata, [](const CaptionFields& f, int, int) { return f.lens; }},
    {"exposure", "Exposure time", Source::Metadata, [](const CaptionFields& f, int, int) { return f.exposure; }},
    {"aperture", "Aperture", Source::Metadata, [](const CaptionFields& f, int, int) { return f.aperture; }},
    {"iso", "ISO speed", Source::Metadata, [](const CaptionFields& f, int, int) { return f.iso; }},
    {"title", "Title", Source::Metadata, [](const CaptionFields& f, int, int) { return f.title; }},
    {"description", "Description", Source::Metadata, [](const CaptionFields& f, int, int) { return f.description; }},
    {"width", "Width in pixels", Source::Metadata, [](const CaptionFields& f, int, int) { return number(f.width); }},
    {"height", "Height in pixels", Source::Metadata, [](const CaptionFields& f, int, int) { return number(f.height); }},
    {"page", "Page number", Source::Page, [](const CaptionFields&, int page, int) { return number(page); }},
    {"pages", "Number of pages", Source::Page, [](const CaptionFields&, int, int pages) { return number(pages); }},
};

// Returns null for a name not in the table, which walk then writes out as text.
const Field* fieldNamed(std::string_view name)
{
    for (const Field& field : kFields)
        if (field.name == name)
            return &field;
    return nullptr;
}

// Walks the template once: literal text goes to text, each known field to field. The one
// grammar that expanding and the questions about a template share.
void walk(std::string_view templ, const std::function<void(std::string_view)>& text,
          const std::function<void(const Field&)>& field)
{
    size_t at = 0;
    while (at < templ.size()) {
        // Traced on "{{x}": "{{" writes "{", then "x" is text, then the lone "}" at the end is
        // text, giving "{x}".
        const size_t brace = templ.find_first_of("{}", at);
        if (brace == std::string_view::npos) {
            text(templ.substr(at));
            return;
        }
        text(templ.substr(at, brace - at));
        if (brace + 1 < templ.size() && templ[brace + 1] == templ[brace]) { // {{ or }}
            text(templ.substr(brace, 1));
            at = brace + 2;
            continue;
        }
        if (templ[brace] == '{') {
            // The search stops at the next brace of either kind, so "{a{name}" writes "{a" as text
            // and then the name field.
            const size_t close = templ.find_first_of("{}", brace + 1);
            if (close != std::string_view::npos && templ[close] == '}') {
                if (const Field* known = fieldNamed(templ.substr(brace + 1, close - brace - 1))) {
                    field(*known);
                    at = close + 1;
                    continue;
                }
            }
        }
        text(templ.substr(brace, 1)); // a brace that opens or closes no field is text
        at = brace + 1;
    }
}

bool namesSource(const std::string& templ, Source source)
{
    bool found = false;
    // walk cannot stop early, so the whole template is walked and found only gathers the answer.
    walk(templ, [](std::string_view) {}, [&](const Field& field) { found = found || field.source == source; });
    return found;
}

} // namespace

CaptionFields captionFieldsOf(const std::string& path, const PhotoMetadata& meta)
{
    CaptionFields fields;
    const std::string file = FilePath::fileNameOf(path);
    // A name that starts with its only dot (".hidden") has no extension.
    const size_t dot = file.find_last_of('.');
    // "photo.tar.gz" gives the name "photo.tar": only the last extension goes.
    const std::string name = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
    // The root has no name: a picture there has no folder to tell.
    const std::string folder = FilePath::fileNameOf(FilePath::folderOf(FilePath::absolute(path)));
    // File names are bytes of any kind on Linux, a line break included.
    fields.file = cleanMetadataText(file);
    fields.name = cleanMetadataText(name);
    fields.folder = cleanMetadataText(folder);
    fields.date = meta.date;
    fields.time = meta.time;
    fields.camera = meta.camera;
    fields.lens = meta.lens;
    fields.exposure = meta.exposure;
    fields.aperture = meta.aperture;
    fields.iso = meta.iso;
    fields.title = meta.title;
    fields.description = meta.description;
    fields.width = meta.width;
    fields.height = meta.height;
    // Only metadata that was read brings in the header read, so a default metadata never opens the
    // file; when that read fails both sides become 0, so one known side never stands alone.
    if (meta.read && (fields.width <= 0 || fields.height <= 0)) {
        int width = 0, height = 0;
        if (PictureLoader::readSize(path, width, height, PictureLoader::Orientation::AsStored))
            fields.width = width, fields.height = height;
        else
            fields.width = fields.height = 0;
    }
    return fields;
}

std::string expandCaption(const std::string& templ, const CaptionFields& fields, int page, int pages)
{
    std::string out;
    walk(templ, [&](std::string_view text) { out.append(text); },
         [&](const Field& field) { out += field.value(fields, page, pages); });
    return out;
}

bool captionNeedsMetadata(const std::string& templ)
{
    return namesSource(templ, Source::Metadata);
}

std::vector<CaptionFieldName> captionFieldNames()
{
    std::vector<CaptionFieldName> names;
    for (const Field& field : kFields)
        names.push_back({field.name, field.meaning});
    return names;
}

bool captionNamesPage(const std::string& templ)
{
    return namesSource(templ, Source::Page);
}

} // namespace tavol
