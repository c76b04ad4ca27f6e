#include "cli/LayoutOptions.h"

#include "model/NumberText.h"

#include <cmath>
#include <limits>

namespace tavol {

namespace {

// A whole argument read as a number of centimetres from 0 up.
bool readCentimetres(const std::string& text, double& value)
{
    size_t used = 0;
    return !text.empty() && parseLeadingDouble(text, value, nullptr, &used) && used == text.size() &&
           std::isfinite(value) && value >= 0;
}

// A whole argument read as an integer from least to most.
bool readWhole(const std::string& text, long long least, long long most, long long& value)
{
    size_t used = 0;
    return !text.empty() && text[0] != '+' && parseLeadingInteger(text, value, &used) && used == text.size() &&
           value >= least && value <= most;
}

// WIDTHxHEIGHT in centimetres, each above 0.
bool readSize(const std::string& text, double& width, double& height)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    return readCentimetres(text.substr(0, x), width) && readCentimetres(text.substr(x + 1), height) && width > 0 &&
           height > 0;
}

} // namespace

const std::vector<std::string>& LayoutRequest::valuedOptions()
{
    static const std::vector<std::string> names{"--layout", "--rows", "--cols", "--margin",
                                                "--gap",    "--size", "--seed"};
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
    } else {
        error = "--layout takes grid, photo-size or collage";
        return std::nullopt;
    }
    // The options of one layout only.
    const struct {
        const char* option;
        const char* layout;
    } belongs[] = {{"--rows", "grid"}, {"--cols", "grid"}, {"--fill", "grid"}, {"--size", "photo-size"},
                   {"--seed", "collage"}};
    for (const auto& b : belongs)
        if (given(b.option) && kind != b.layout) {
            error = std::string(b.option) + " goes with --layout " + b.layout;
            return std::nullopt;
        }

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
    if (given("--seed")) {
        if (!readWhole(value("--seed"), 0, std::numeric_limits<uint32_t>::max(), whole)) {
            error = "--seed takes a whole number from 0 to 4294967295";
            return std::nullopt;
        }
        request.collage.seed = uint32_t(whole);
    }
    return request;
}

layout::Result LayoutRequest::arrange(const std::vector<layout::Item>& items, double paperWidth,
                                      double paperHeight) const
{
    switch (kind) {
    case Kind::Grid: return layout::grid(items, paperWidth, paperHeight, grid);
    case Kind::PhotoSize: return layout::photoSize(items, paperWidth, paperHeight, photoSize);
    case Kind::Collage: return layout::collage(items, paperWidth, paperHeight, collage);
    }
    return {};
}

} // namespace tavol
