#pragma once

#include "layout/Layouts.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavol {

// The automatic arrangement `tavol-cli new --layout` asks for, read from its options: which
// layout and the values it takes. Pure; any thread.
struct LayoutRequest {
    enum class Kind { Grid, PhotoSize, Collage };
    Kind kind = Kind::Grid;
    layout::GridOptions grid;
    layout::PhotoSizeOptions photoSize;
    layout::CollageOptions collage;

    // The options new takes for it, with a value and without one.
    static const std::vector<std::string>& valuedOptions();
    static const std::vector<std::string>& flagOptions();

    // The request the options (each name with its last value, flags with an empty one) make:
    // nothing, with error empty, when there is no --layout; nothing with error set when a value
    // is not one the option takes, or an option goes with another layout or with none.
    static std::optional<LayoutRequest> read(const std::map<std::string, std::string>& options, std::string& error);

    layout::Result arrange(const std::vector<layout::Item>& items, double paperWidth, double paperHeight) const;
};

} // namespace tavol
