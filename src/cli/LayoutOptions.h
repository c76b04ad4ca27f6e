#pragma once

#include "layout/Layouts.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavol {

class CTavolDoc;

// The automatic arrangement `tavol-cli new --layout` asks for, read from its options: which
// layout and the values it takes. Every layout flows over as many pages as the pictures need.
// Pure but for contactOrder, which reads the pictures' dates; any thread.
struct LayoutRequest {
    // A contact sheet is a grid of kContactPerPage pictures a page (unless told otherwise), its
    // pictures in the natural order of their names or by date.
    enum class Kind { Grid, PhotoSize, Collage, Contact };
    static constexpr int kContactPerPage = 20;
    Kind kind = Kind::Grid;
    layout::GridOptions grid;
    layout::PhotoSizeOptions photoSize;
    layout::CollageOptions collage;
    int collagePerPage = 0;
    bool byDate = false; // contact: --order date

    // The pictures as a contact sheet shows them: by file name in natural order (IMG_2 before
    // IMG_10, then by the whole path), or with byDate by when each was taken (its EXIF date, else
    // its file's modification time, to the second), oldest first, names in natural order among
    // those alike. A file whose date cannot be read counts as the oldest.
    static std::vector<std::string> contactOrder(std::vector<std::string> paths, bool byDate);

    // The options new takes for it, with a value and without one.
    static const std::vector<std::string>& valuedOptions();
    static const std::vector<std::string>& flagOptions();

    // The request the options (each name with its last value, flags with an empty one) make:
    // nothing, with error empty, when there is no --layout; nothing with error set when a value
    // is not one the option takes, or an option goes with another layout or with none.
    static std::optional<LayoutRequest> read(const std::map<std::string, std::string>& options, std::string& error);

    // The objects indices of the page shown, arranged on pages of the composition's paper with
    // room for their captions and for its header and footer.
    layout::Result arrange(const CTavolDoc& doc, const std::vector<int>& indices) const;
};

} // namespace tavol
