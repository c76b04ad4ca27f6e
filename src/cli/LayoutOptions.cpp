/*
 * Turns the option map of `tavol-cli new` into a LayoutRequest and runs the chosen layout over the
 * page's pictures. read checks in a fixed order: whether --layout is given, then its name, then
 * options that belong to other layouts, then each value. It stops at the first problem and leaves
 * the message in error. arrange copies the stored options, adds the room the document's header and
 * footer need, and hands the items to the layout function of the kind, with Contact taking the
 * grid's. contactOrder works on its own, sorting file paths by name or by date.
 */
#include "cli/LayoutOptions.h"

#include "browser/FolderListing.h"
#include "model/NumberText.h"
#include "model/TavolDoc.h"
#include "platform/PhotoMetadata.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavol {

namespace {

// A whole argument read as a number of centimetres from 0 up.
bool readCentimetres(const std::string& text, double& value)
{
    // used counts the characters read and must reach the end, so "1.5cm" fails where "1.5" gives
    // 1.5. isfinite keeps out an infinite or NaN reading. Zero passes here, unlike in readSize.
    size_t used = 0;
    return !text.empty() && parseLeadingDouble(text, value, nullptr, &used) && used == text.size() &&
           std::isfinite(value) && value >= 0;
}

// A whole argument read as an integer from least to most.
bool readWhole(const std::string& text, long long least, long long most, long long& value)
{
    // A leading '+' is refused outright. The range is checked on the long long, so a --seed of
    // 4294967295 fits before any narrowing cast.
    size_t used = 0;
    return !text.empty() && text[0] != '+' && parseLeadingInteger(text, value, &used) && used == text.size() &&
           value >= least && value <= most;
}

// WIDTHxHEIGHT in centimetres, each above 0.
bool readSize(const std::string& text, double& width, double& height)
{
    // The text is split at the first x or X, so "10x15" gives 10 by 15. "x15" fails on its empty
    // width, and "10x15x2" fails because its height "15x2" is not wholly a number.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    return readCentimetres(text.substr(0, x), width) && readCentimetres(text.substr(x + 1), height) && width > 0 &&
           height > 0;
}

} // namespace

const std::vector<std::string>& LayoutRequest::valuedOptions()
{
    // The list is built once, on the first call. read walks it, then flagOptions, to name the
    // first stray option when --layout is missing.
    static const std::vector<std::string> names{"--layout", "--rows", "--cols",     "--margin", "--gap",
                                                "--size",   "--seed", "--per-page", "--order"};
    return names;
}

const std::vector<std::string>& LayoutRequest::flagOptions()
{
    static const std::vector<std::string> names{"--fill"};
    return names;
}

std::optional<LayoutRequest> LayoutRequest::read(const std::map<std::string, std::string>& options,
                                                 std::string& error)
{
    // error is cleared first, so a result of nothing with an empty error can only mean no layout
    // was asked for.
    error.clear();
    const auto given = [&options](const char* name) { return options.count(name) > 0; };
    const auto value = [&options](const char* name) { return options.at(name); };
    if (!given("--layout")) {
        for (const auto& names : {valuedOptions(), flagOptions()})
            for (const std::string& name : names)
                if (given(name.c_str())) {
                    error = name + " goes with --layout";
                    return std::nullopt;
                }
        return std::nullopt;
    }

    LayoutRequest request;
    const std::string kind = value("--layout");
    if (kind == "grid") {
        request.kind = Kind::Grid;
    } else if (kind == "photo-size") {
        request.kind = Kind::PhotoSize;
    } else if (kind == "collage") {
        request.kind = Kind::Collage;
    } else if (kind == "contact") {
        request.kind = Kind::Contact;
    } else {
        error = "--layout takes grid, photo-size, collage or contact";
        return std::nullopt;
    }
    // The options of some layouts only.
    const struct {
        const char* option;
        std::vector<std::string> layouts;
        const char* said;
    } belongs[] = {{"--rows", {"grid", "contact"}, "grid or contact"},
                   {"--cols", {"grid", "contact"}, "grid or contact"},
                   {"--fill", {"grid", "contact"}, "grid or contact"},
                   {"--size", {"photo-size"}, "photo-size"},
                   {"--seed", {"collage"}, "collage"},
                   {"--per-page", {"grid", "collage", "contact"}, "grid, collage or contact"},
                   {"--order", {"contact"}, "contact"}};
    // An option given with a layout outside its row is refused; for example, --layout grid --seed
    // 5 reports that --seed goes with collage. --margin and --gap have no row, so they go with
    // every layout. This check runs before any value is read, so a misplaced option is reported
    // ahead of a bad value.
    for (const auto& b : belongs)
        if (given(b.option) && std::find(b.layouts.begin(), b.layouts.end(), kind) == b.layouts.end()) {
            error = std::string(b.option) + " goes with --layout " + b.said;
            return std::nullopt;
        }

    // Defaults of 1 cm and 0.5 cm are copied into all three option sets, so whichever layout runs
    // sees the same margin and gap.
    double margin = 1, gap = 0.5;
    if (given("--margin") && !readCentimetres(value("--margin"), margin)) {
        error = "--margin takes centimetres from 0 up";
        return std::nullopt;
    }
    if (given("--gap") && !readCentimetres(value("--gap"), gap)) {
        error = "--gap takes centimetres from 0 up";
        return std::nullopt;
    }
    request.grid.margin = request.photoSize.margin = request.collage.margin = margin;
    request.grid.gap = request.photoSize.gap = request.collage.gap = gap;

    long long whole = 0;
    // Each pair points at the grid field to fill. The upper bound of int max makes the cast below
    // exact.
    for (const auto& [option, field] : {std::pair{"--rows", &request.grid.rows}, std::pair{"--cols", &request.grid.cols}}) {
        if (!given(option))
            continue;
        if (!readWhole(value(option), 1, std::numeric_limits<int>::max(), whole)) {
            error = std::string(option) + " takes a whole number from 1 up";
            return std::nullopt;
        }
        *field = int(whole);
    }
    request.grid.fill = given("--fill");
    if (given("--size") && !readSize(value("--size"), request.photoSize.width, request.photoSize.height)) {
        error = "--size takes WIDTHxHEIGHT in centimetres, such as 10x15";
        return std::nullopt;
    }
    // One value serves grid, contact and collage. Photo-size never reaches this, since the table
    // above refuses the option for it.
    if (given("--per-page")) {
        if (!readWhole(value("--per-page"), 1, std::numeric_limits<int>::max(), whole)) {
            error = "--per-page takes a whole number from 1 up";
            return std::nullopt;
        }
        request.grid.perPage = request.collagePerPage = int(whole);
    }
    if (given("--order")) {
        if (value("--order") != "name" && value("--order") != "date") {
            error = "--order takes name or date";
            return std::nullopt;
        }
        request.byDate = value("--order") == "date";
    }
    // A contact sheet whose perPage is still 0 gets kContactPerPage unless both rows and cols are
    // set. So --rows 4 alone still gives 20 a page, while --rows 4 --cols 5 leaves perPage at 0.
    // This runs after --per-page, so a value given there wins.
    if (request.kind == Kind::Contact && request.grid.perPage == 0 && !(request.grid.rows > 0 && request.grid.cols > 0))
        request.grid.perPage = kContactPerPage;
    if (given("--seed")) {
        if (!readWhole(value("--seed"), 0, std::numeric_limits<uint32_t>::max(), whole)) {
            error = "--seed takes a whole number from 0 to 4294967295";
            return std::nullopt;
        }
        request.collage.seed = uint32_t(whole);
    }
    return request;
}

// The method works on copies of the stored options, so the request stays const. The reserve is
// taken from doc on every call.
layout::Result LayoutRequest::arrange(const CTavolDoc& doc, const std::vector<int>& indices) const
{
    const std::vector<layout::Item> items = layoutItems(doc, indices);
    const double paperWidth = doc.getPaperWidth(), paperHeight = doc.getPaperHeight();
    const layout::Reserve reserve = pageReserve(doc);
    layout::GridOptions g = grid;
    layout::PhotoSizeOptions p = photoSize;
    layout::CollageOptions c = collage;
    g.reserve = p.reserve = c.reserve = reserve;
    switch (kind) {
    case Kind::Grid:
    case Kind::Contact: return layout::gridPages(items, paperWidth, paperHeight, g);
    case Kind::PhotoSize: return layout::photoSizePages(items, paperWidth, paperHeight, p);
    case Kind::Collage: return layout::collagePages(items, paperWidth, paperHeight, c, collagePerPage);
    }
    return {};
}

std::vector<std::string> LayoutRequest::contactOrder(std::vector<std::string> paths, bool byDate)
{
    const auto name = [](const std::string& path) {
        const size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    // Two paths are ordered by name alone when one name comes before the other. When neither does,
    // the whole paths decide, so "a/IMG_2.jpg" comes before "b/IMG_2.jpg". stable_sort keeps the
    // given order for paths that tie on both.
    const auto natural = [&name](const std::string& a, const std::string& b) {
        const std::string x = name(a), y = name(b);
        if (FolderListing::namesInOrder(x, y) || FolderListing::namesInOrder(y, x))
            return FolderListing::namesInOrder(x, y);
        return FolderListing::namesInOrder(a, b);
    };
    if (!byDate) {
        std::stable_sort(paths.begin(), paths.end(), natural);
        return paths;
    }
    // The date the photo was taken where it tells one, else the file's time, both in the form
    // EXIF writes, so that the two sort together.
    std::vector<std::pair<std::string, std::string>> dated;
    // Each path is moved into dated and moved back below by index, so paths keeps its size
    // throughout. An empty date sorts before every other, which puts such files first.
    for (std::string& path : paths) {
        std::string when = readPhotoMetadata(path).taken;
        dated.emplace_back(std::move(when), std::move(path));
    }
    std::stable_sort(dated.begin(), dated.end(), [&natural](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : natural(a.second, b.second);
    });
    for (size_t k = 0; k < paths.size(); ++k)
        paths[k] = std::move(dated[k].second);
    return paths;
}

} // namespace tavol
