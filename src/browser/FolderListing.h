#pragma once

#include <string>
#include <vector>

namespace tavol {

// Which files of a folder the thumbnail strip shows, and in which order.
//
// A file is listed when its name ends with one of ".jpg", ".JPG", ".jpeg", ".JPEG", ".png" or
// ".bmp", compared byte for byte: "a.PNG", "b.Bmp" and "c.Jpg" are not. Only the folder's own
// files count: subfolders are skipped, not entered, and so are entries that are not regular
// files (a pipe or a device named like a photo would block whoever opened it).
//
// Headless, any thread.
class FolderListing {
public:
    // The patterns, each an asterisk and the suffix a listed name ends with.
    static constexpr const char* kPatterns = "*.jpg;*.JPG;*.jpeg;*.JPEG;*.png;*.bmp";

    static bool matchesPatterns(const std::string& fileName);

    // The full paths of the listed files of folder: the folder, one separator (none added when
    // it already ends with one) and the file name, as the file system spells it. Sorted by name,
    // letters compared without case first, so the strip reads like a file manager's list
    // whatever order the file system keeps. A folder that does not exist or cannot be read
    // gives an empty list; nothing is reported.
    static std::vector<std::string> listPictures(const std::string& folder);

    // The order of the listing: true when name a comes before name b.
    static bool namesInOrder(const std::string& a, const std::string& b);
};

} // namespace tavol
