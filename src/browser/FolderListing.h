#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavol {

// Which files of a folder the thumbnail strip shows, and in which order; and which folders the
// folder tree shows under it.
//
// A file is listed when its name ends with an extension the picture loader reads
// (PictureLoader::readableExtensions), in any case: "IMG_0001.Jpg", "scan.TIFF" and
// "phone.heic" alike once the loader reads them. Hidden files (a name starting with a dot) are
// left out, as file managers leave them out. Only the folder's own files count: subfolders are
// skipped, not entered, and so are entries that are not regular files (a pipe or a device named
// like a photo would block whoever opened it).
//
// Headless, any thread.
class FolderListing {
public:
    // One listed file: its full path (the folder, one separator, the name as the file system
    // spells it), and its modification time (seconds) and size in bytes as the listing saw them.
    struct Entry {
        std::string path;
        int64_t modified = 0;
        int64_t size = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Whether a file of this name is listed: not hidden, with a readable extension.
    static bool isListed(const std::string& fileName);

    // The listed files of folder in natural order (namesInOrder). A folder that does not exist
    // or cannot be read gives an empty list; nothing is reported.
    static std::vector<Entry> listFolder(const std::string& folder);
    // Their full paths alone.
    static std::vector<std::string> listPictures(const std::string& folder);
    // The names of folder's own folders, in natural order, as the folder tree lists them: hidden
    // ones left out, a link to a folder counted as one. Empty for a folder that cannot be read.
    static std::vector<std::string> listSubfolders(const std::string& folder);

    // The order of the listing, as a person reads numbered names: runs of digits compare as
    // numbers ("IMG_9" before "IMG_10"; "a02" and "a2" as equal numbers, the one with fewer
    // leading zeros first when nothing else differs), other characters one by one with ASCII
    // letters compared without case; names equal in all this are ordered by their bytes, so
    // the order is total and the same on every run. True when name a comes before name b.
    static bool namesInOrder(const std::string& a, const std::string& b);
};

} // namespace tavol
