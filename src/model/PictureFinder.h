#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavol {

class CTavolDoc;

// Finds the files of missing pictures again by their names, for relinking: in one folder, or in
// folders and all their subfolders. Core code, any thread; the desktop runs a search on a thread
// of its own and shows its progress, the command line runs it in place.
class PictureFinder {
public:
    // Each of names found under the roots and their subfolders: the paths of every regular file
    // of that exact name, sorted, none twice. Folders that cannot be read are passed over, links
    // to folders are not followed (no loops, no search of half the disk through a link); a folder
    // reached twice is searched once. cancel, when set, ends the search early with what was found
    // so far; progress(folders, found) is called now and then from the searching thread.
    using Found = std::map<std::string, std::vector<std::string>>;
    static Found search(const std::vector<std::string>& names, const std::vector<std::string>& roots,
                        const std::atomic<bool>* cancel = nullptr,
                        const std::function<void(int folders, int found)>& progress = {});

    // The file names of the composition's missing pictures (each once).
    static std::vector<std::string> missingNames(const CTavolDoc& doc);
    // The missing pictures of the composition whose file names are regular files in folder
    // (not its subfolders), with those files' paths.
    static std::vector<std::pair<int, std::string>> inFolder(const CTavolDoc& doc, const std::string& folder);
    // The missing pictures whose name the search found exactly once, with that file; the names
    // found more than once go to ambiguous (name and its files) for the user to choose.
    static std::vector<std::pair<int, std::string>> matches(const CTavolDoc& doc, const Found& found,
                                                            Found* ambiguous = nullptr);
};

} // namespace tavol
