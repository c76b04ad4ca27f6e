#pragma once

// What the desktop program is asked to open when it starts: the arguments a shell or a file
// manager's "Open With" passes (paths, or file:// URIs for %U), sorted into compositions, photos
// and a folder, and how the photos are to be laid out. Reads no more of a file than the picture
// library needs to tell a picture; never opens, changes or writes anything.

#include "cli/LayoutOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace tavol {

// Any thread; built once at start-up.
struct CommandLine {
    // What the menu entry's actions ask of the photos: one composition of them arranged as a
    // grid (when more than one), as a contact sheet, or as photo-size prints then printed.
    enum class Photos { Composition, ContactSheet, PrintPhotos };
    static constexpr const char* kContactSheetOption = "--contact-sheet";
    static constexpr const char* kPrintPhotosOption = "--print-photos";

    Photos photosAs = Photos::Composition;
    // The first argument that names a folder, absolute: shown in the strip.
    std::string folder;
    // Compositions to open, as given (a .tavol name, or a file that is no picture: opening it
    // tells what is wrong with it).
    std::vector<std::string> compositions;
    // Pictures, absolute, in the order given.
    std::vector<std::string> photos;
    // URIs that name no local file (sftp://, a malformed escape): nothing to open.
    std::vector<std::string> notLocal;

    static CommandLine read(const std::vector<std::string>& arguments);

    bool empty() const { return folder.empty() && compositions.empty() && photos.empty() && notLocal.empty(); }
    // The arrangement the photos get, as `tavol-cli new --layout` makes it: none for a single
    // photo of a plain composition, which is placed as a dropped picture is.
    std::optional<LayoutRequest> layout() const;
    // The photos in the order the arrangement places them (a contact sheet's own order).
    std::vector<std::string> photosInOrder() const;
    // The folder the strip is to show: the one named, else the first photo's; empty for none.
    std::string folderToShow() const;
};

} // namespace tavol
